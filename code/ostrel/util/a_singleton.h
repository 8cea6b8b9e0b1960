#pragma once

#include <string>
#include <string_view>

#include "util/a_log.h"

namespace a_detail {
// "aSingleton<class Name>::<member>" for the guard messages.
template <typename T>
std::string singletonName(const char* member) {
    std::string_view f = __PRETTY_FUNCTION__;
    const auto start = f.find("T = ");
    std::string_view type = start == std::string_view::npos ? "?" : f.substr(start + 4);
    const auto end = type.find_first_of(";]");
    type = type.substr(0, end);
    return "aSingleton<class " + std::string(type) + ">::" + member;
}
}  // namespace a_detail

// Keeps the one instance of T: T's constructor registers it, its destructor clears it.
template <typename T>
class aSingleton {
public:
    aSingleton() { ms_Singleton = self(); }
    ~aSingleton() {
        if (ms_Singleton == nullptr) {
            log_printf("%s: %s %s", a_detail::singletonName<T>("~aSingleton").c_str(), "ms_Singleton",
                       log_fileLine("util/a_singleton.h", 38));
        }
        ms_Singleton = nullptr;
    }
    aSingleton(const aSingleton&) = delete;
    aSingleton& operator=(const aSingleton&) = delete;

    static T* getSingleton() {
        if (ms_Singleton == nullptr) {
            log_printf("%s: %s %s", a_detail::singletonName<T>("getSingleton").c_str(), "ms_Singleton",
                       log_fileLine("util/a_singleton.h", 40));
        }
        return ms_Singleton;
    }
    static T* getSingletonPtr() { return ms_Singleton; }

protected:
    static inline T* ms_Singleton = nullptr;

private:
    // The derived object is still being built when the base registers it, so its dynamic type is not
    // T yet: the cast is only an address adjustment and must not be checked as a downcast.
    __attribute__((no_sanitize("vptr"))) T* self() { return static_cast<T*>(this); }
};
