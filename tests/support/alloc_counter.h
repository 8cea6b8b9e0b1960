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

private:
    std::size_t m_start;
};

}  // namespace alloc_counter
