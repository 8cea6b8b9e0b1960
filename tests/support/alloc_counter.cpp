/*
 * Counts heap allocations per thread by hooking the sanitizer's allocator. Under AddressSanitizer
 * a malloc hook is installed once; while any Scope is open on the calling thread, it adds each
 * allocation and its size to thread-local totals, and a Scope reports how far they grew since it
 * was made. Nested scopes share the totals, so inner allocations count in the outer scope too.
 */
#include "alloc_counter.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define ZENTHA_ALLOC_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZENTHA_ALLOC_HOOKS 1
#endif
#endif

#ifdef ZENTHA_ALLOC_HOOKS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                          void (*free_hook)(const volatile void*));
extern "C" void __sanitizer_print_stack_trace();
#endif

namespace alloc_counter {
namespace {

thread_local int t_depth = 0;
thread_local std::size_t t_count = 0;
thread_local std::size_t t_bytes = 0;

#ifdef ZENTHA_ALLOC_HOOKS
// ZENTHA_ALLOC_TRACE=1 prints the stack of every allocation counted, to find where it comes from.
const bool g_trace = [] {
    const char* trace = std::getenv("ZENTHA_ALLOC_TRACE");
    return trace != nullptr && *trace == '1';
}();
thread_local bool t_tracing = false;

void onMalloc(const volatile void*, std::size_t size) {
    if (t_depth > 0) {
        ++t_count;
        t_bytes += size;
        // Printing the stack may allocate and call back in here; the flag stops that nesting,
        // though those allocations are still counted.
        if (g_trace && !t_tracing) {
            t_tracing = true;
            __sanitizer_print_stack_trace();
            t_tracing = false;
        }
    }
}
void onFree(const volatile void*) {}

bool install() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
    return installed;
}
#endif

}  // namespace

bool available() {
#ifdef ZENTHA_ALLOC_HOOKS
    return install();
#else
    return false;
#endif
}

Scope::Scope() : m_start(t_count), m_startBytes(t_bytes) {
    available();
    ++t_depth;
}

Scope::~Scope() {
    --t_depth;
}

std::size_t Scope::count() const {
    // If the total was 5 when the scope opened and is 8 now, this gives 3.
    return t_count - m_start;
}

std::size_t Scope::bytes() const {
    return t_bytes - m_startBytes;
}

}  // namespace alloc_counter
