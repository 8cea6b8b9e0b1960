#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct MountInfo {
    std::string path;
    std::string fsType;
    std::string device;
    uint64_t freeMB = 0;
    uint64_t totalMB = 0;
};

struct SystemInfo {
    std::string os;    // distribution and kernel
    std::string host;
    std::string user;
    uint32_t memoryLoad = 0;  // percent in use
    uint64_t freePhysKB = 0, totalPhysKB = 0;
    uint64_t freeVirtKB = 0, totalVirtKB = 0;  // address space: physical + swap
    uint64_t freeSwapKB = 0, totalSwapKB = 0;
    std::vector<MountInfo> mounts;  // real (device-backed) file systems
};

SystemInfo systemInfo();

class Window;

// An error box owned by window (may be null); written to stderr when no display can show it.
void showErrorBox(const char* title, const char* text, Window* owner);

}  // namespace platform
