#pragma once

#include <cstddef>

namespace platform {

// The steps of a file replacement, in the order they run.
enum class FileWriteStep {
    Open,        // creating the temporary file beside the target
    Write,       // writing the bytes
    Flush,       // fsync of the temporary file
    Close,       // closing it
    Rename,      // renaming it over the target
    SyncFolder,  // fsync of the folder that holds the target
};

// Tests: asked before every step of a write; returning true makes that step fail as if the system
// call had failed (the write then behaves exactly as on a real failure). Null removes the hook.
using FileWriteFailHook = bool (*)(FileWriteStep step);
void setFileWriteFailHook(FileWriteFailHook hook);

// Replaces the file at realPath (the file layer's other disk calls are in pf_disk.h) with `size` bytes so that a crash, a full disk or a power cut never
// leaves a cut file: the bytes go to a new temporary file in the same folder, which is flushed to
// disk and renamed over the target; then the folder is flushed. On failure the temporary file is
// removed, the target is left as it was and false is returned. A failed flush of the folder after
// the rename is not a failure: the new file is complete and in place.
bool writeFileReplacing(const char* realPath, const void* data, size_t size);

}  // namespace platform
