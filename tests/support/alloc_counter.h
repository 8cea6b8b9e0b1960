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
