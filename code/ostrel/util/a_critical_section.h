#pragma once

#include <mutex>

// A lock that the same thread may enter again (nested calls of one manager).
class aCriticalSection {
public:
    void enter() { m_mutex.lock(); }
    void leave() { m_mutex.unlock(); }
    bool tryEnter() { return m_mutex.try_lock(); }

    // For std::lock_guard and friends.
    void lock() { enter(); }
    void unlock() { leave(); }

private:
    std::recursive_mutex m_mutex;
};

class aCriticalSectionLock {
public:
    explicit aCriticalSectionLock(aCriticalSection& section) : m_section(section) { m_section.enter(); }
    ~aCriticalSectionLock() { m_section.leave(); }
    aCriticalSectionLock(const aCriticalSectionLock&) = delete;
    aCriticalSectionLock& operator=(const aCriticalSectionLock&) = delete;

private:
    aCriticalSection& m_section;
};
