#include "alloc_counter.h"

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
#endif

namespace alloc_counter {
namespace {

thread_local int t_depth = 0;
thread_local std::size_t t_count = 0;
thread_local std::size_t t_bytes = 0;

#ifdef ZENTHA_ALLOC_HOOKS
void onMalloc(const volatile void*, std::size_t size) {
    if (t_depth > 0) {
        ++t_count;
        t_bytes += size;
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
    return t_count - m_start;
}

std::size_t Scope::bytes() const {
    return t_bytes - m_startBytes;
}

}  // namespace alloc_counter
