#pragma once

#include <cstddef>

// Counts heap allocations made on the calling thread while a scope is open. It listens to the
// sanitizer's allocator, so it sees C and C++ allocations alike and replaces nothing.
namespace alloc_counter {

// False when the build has no sanitizer allocator to listen to.
bool available();

class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    std::size_t count() const;
    // Bytes asked for by those allocations (what was freed again is not taken off).
    std::size_t bytes() const;

private:
    std::size_t m_start;
    std::size_t m_startBytes;
};

}  // namespace alloc_counter

// Opens a test that counts allocations: skips it where the build cannot count (a test that asserts
// a count of zero would otherwise pass without measuring anything).
#define ZENTHA_NEEDS_ALLOC_COUNTER()                                                           \
    do {                                                                                       \
        if (!alloc_counter::available()) GTEST_SKIP() << "needs the sanitizer allocator";      \
    } while (0)
