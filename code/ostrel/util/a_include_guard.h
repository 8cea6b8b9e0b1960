#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Keeps the files a reader has open through includes, so that a file including itself (directly or
// through others) ends instead of recursing: a file already open is refused, and so is any file
// deeper than MAX_DEPTH. Files are told apart by their real path as found on disk, without regard
// to case. Each refusal is logged with the owner's name ("aOptionsFile. Recursive include skipped: x").
//
//     aIncludeGuard guard("aScriptLoader");
//     aIncludeGuard::Scope scope(guard, path);   // enters; leaves when it goes
//     if (!scope) return;                        // refused (logged)
class aIncludeGuard {
public:
    static constexpr std::size_t MAX_DEPTH = 16;

    explicit aIncludeGuard(const char* owner) : m_owner(owner != nullptr ? owner : "") {}

    // Enters the file at `path` (virtual). False, logged, when it is open already or too deep.
    bool enter(const char* path);
    // Leaves the file entered last.
    void leave();
    std::size_t depth() const { return m_open.size(); }

    class Scope {
    public:
        Scope(aIncludeGuard& guard, const char* path) : m_guard(guard), m_entered(guard.enter(path)) {}
        ~Scope() {
            if (m_entered) {
                m_guard.leave();
            }
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        explicit operator bool() const { return m_entered; }

    private:
        aIncludeGuard& m_guard;
        bool m_entered;
    };

private:
    std::string m_owner;
    std::vector<std::string> m_open;
};
