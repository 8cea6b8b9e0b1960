#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// Why a write failed: the step and the system's error number (a step failed by the test hook below
// reports EIO).
struct FileWriteError {
    FileWriteStep step = FileWriteStep::Open;
    int error = 0;
    std::string file;  // the file the step worked on (the temporary file, or the target for a rename)
};
// "<what the step did> \"<file>\": <the system's text for the error>", for the log.
std::string describeFileWriteError(const FileWriteError& error);

// Tests: asked before every step of a write; returning true makes that step fail as if the system
// call had failed (the write then behaves exactly as on a real failure). Null removes the hook.
// The hook is asked too (as Rename) before every diskRename, so that a test can refuse every change
// in a folder, as a folder that cannot be written to does for a user who is not its owner.
using FileWriteFailHook = bool (*)(FileWriteStep step);
void setFileWriteFailHook(FileWriteFailHook hook);
// Whether the hook fails the step (errno is then EIO).
bool fileWriteHookFails(FileWriteStep step);

// The name of the temporary file a write of `target` (a real path) goes into, as a template for
// mkstemp: "<target>.zentha-tmp-XXXXXX" in the target's folder, the six X's made letters or digits
// by mkstemp. A target whose name leaves no room for that in one file name gets ".zentha-tmp-XXXXXX"
// in its folder instead. The marker is the game's own, one no person gives a file: the clean-up
// below matches it in full and so never takes a copy a player keeps beside a file
// ("<file>.backup", "<file>.241217") for a temporary.
std::string temporaryTemplateFor(const std::string& target);
// Whether `name` (a file name, no folder) is such a temporary: the marker and exactly six letters
// or digits at its end. With `file`, the name of the file it was written for (empty for a target
// whose name was too long).
bool isTemporaryName(std::string_view name, std::string_view* file = nullptr);

// Replaces the file at realPath (the file layer's other disk calls are in pf_disk.h) with `size` bytes so that a crash, a full disk or a power cut never
// leaves a cut file: the bytes go to a new temporary file in the same folder (temporaryTemplateFor),
// which is flushed to disk and renamed over the target; then the folder is flushed. On failure the temporary file is
// removed, the target is left as it was and false is returned. A failed flush of the folder after
// the rename is not a failure: the new file is complete and in place.
// A link to a regular file is written through (diskWriteThrough): the target is replaced and the
// link kept. With `error`, a failure says there why.
bool writeFileReplacing(const char* realPath, const void* data, size_t size, FileWriteError* error = nullptr);

// The temporaries writeFileReplacing leaves when the process is killed between the write and the
// rename: files in `folder` whose names isTemporaryName takes, written for a file where
// `isOwnFile(<name>)` says the name is one of the caller's files (or for a file whose name was too
// long to keep). Removes them (regular files only; nothing else in the folder is touched, a name
// of another form, as earlier versions wrote them, neither) and gives back the names removed. To
// be called at start, before anything writes those files.
std::vector<std::string> removeStaleTemporaries(const std::string& folder,
                                                const std::function<bool(std::string_view name)>& isOwnFile);

// A write past the process's file size limit (ulimit -f) then fails with EFBIG, and is reported as
// a failed write, instead of ending the process by SIGXFSZ. Called once at start.
void ignoreFileSizeSignal();

}  // namespace platform
