#pragma once

#include <string>

namespace platform {

// One running copy per application name: a lock file held with flock. A start that finds the lock
// held asks the holder to come to the front (SIGUSR1 to the pid in the file, only when that pid runs
// this program for the same user). Only the holder ever releases the lock.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process now holds the lock (or could not make a lock file at all, so the
    // game still starts); false when another process holds it.
    bool acquire(const std::string& folder, const std::string& name);
    void release();
    bool owned() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// True once after another start asked this process to raise its window.
bool consumeRaiseRequest();

}  // namespace platform
