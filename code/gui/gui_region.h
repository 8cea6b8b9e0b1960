#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace GUI {

// A hit-test mask read from a 1-bit bitmap: the pixels whose palette colour is not black are
// inside. Widgets sample it scaled to their own size.
class Region {
public:
    Region() = default;
    virtual ~Region();
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    // Reads the file through the file layer. A bad file is logged and leaves the region as it was.
    bool LoadFromBitmap(const char* path);
    // The same from a file held in memory; name stands for the file in the message.
    bool LoadFromMemory(const uint8_t* data, std::size_t size, const char* name);

    // False without a mask and outside 0..width-1, 0..height-1.
    bool Contains(int x, int y) const;
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    bool HasMask() const { return m_mask != nullptr; }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::unique_ptr<uint8_t[]> m_mask;  // width x height bytes, top row first; nonzero is inside
};

}  // namespace GUI
