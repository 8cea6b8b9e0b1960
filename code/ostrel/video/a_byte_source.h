#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// Bytes read front to back with a way back to the start: a file on disk or a block in memory.
class aByteSource {
public:
    virtual ~aByteSource() = default;
    // Up to `size` bytes into buffer; 0 at the end, -1 on a read error.
    virtual int64_t read(void* buffer, std::size_t size) = 0;
    // Back to the first byte; false when that fails.
    virtual bool rewind() = 0;
};

// A file opened "rb" through the C library.
class aFileByteSource : public aByteSource {
public:
    // Null when the file cannot be opened.
    static std::unique_ptr<aFileByteSource> open(const char* realPath);
    ~aFileByteSource() override;
    aFileByteSource(const aFileByteSource&) = delete;
    aFileByteSource& operator=(const aFileByteSource&) = delete;

    int64_t read(void* buffer, std::size_t size) override;
    bool rewind() override;

private:
    explicit aFileByteSource(FILE* file) : m_file(file) {}
    FILE* m_file = nullptr;
};

// A copy of a memory block, read up to its known end.
class aMemoryByteSource : public aByteSource {
public:
    aMemoryByteSource(const void* data, std::size_t size);

    int64_t read(void* buffer, std::size_t size) override;
    bool rewind() override;

private:
    std::vector<uint8_t> m_data;
    std::size_t m_position = 0;
};
