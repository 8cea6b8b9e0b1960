#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/a_image_decoders.h"
#include "util/a_root.h"
#include "util/a_string_list.h"

// Base of the resource managers that load the files named in list files ("_images.list",
// "_sounds.list", ...): one resource per non-empty line, the line starting with the file name
// relative to the list's folder, manager-specific fields after it. A manager loads a whole list at
// once, or queues its lines as a load task that runs at once or a few files at a time within a time
// budget (the loading screen), and weighs files so that the progress can be shown.
class aBaseManager : public aRoot {
public:
    // Called with the file name of every file a manager has loaded.
    using LoadCallback = void (*)(const char* fileName);

    // One queued file. Its key is folder + file name.
    struct TaskEntry {
        std::string group;     // the name the manager files the resource under (the list name)
        std::string fileName;  // ParseListLine of the line
        std::string line;      // the whole list line
        std::string folder;    // the real folder of the list file, with its trailing separator
    };

    // Kept by whoever runs the timed loading.
    struct Progress {
        uint32_t startTime = 0;     // tick count (ms) when the step began
        float loadedWeight = 0.0f;  // weight loaded in this step
        uint32_t budget = 0;        // ms the step may take
    };

    struct TypeWeight {
        float factor = 1.0f;
        uint32_t minSize = 0;  // bytes; smaller files weigh as much as this
    };

    using WeightList = std::deque<float>;

    aBaseManager();
    ~aBaseManager() override;
    aBaseManager(const aBaseManager&) = delete;
    aBaseManager& operator=(const aBaseManager&) = delete;

    // Queues one line of the list in `folder`; a key queued twice is logged and queued again.
    virtual void AddFileToTask(const char* folder, const char* line, const char* group);
    // Loads every file of the list now.
    virtual void LoadList(const char* path, const char* group);
    // Number of lines of the list (every line of the file counts).
    virtual std::size_t GetListSize(const char* path);
    virtual bool UnloadFile(const char* line, const char* group) = 0;
    // UnloadFile for every line of the list.
    virtual void UnloadList(const char* path, const char* group);
    // Appends folder + file name for every line of the list.
    virtual void GetListFiles(const char* path, std::vector<std::string>& files);
    // The file name at the start of a list line (empty for a line the manager cannot read).
    virtual std::string ParseListLine(const char* line) = 0;
    // Reads the list into the reader unless it is the list read last.
    virtual void OpenList(const char* path);
    virtual void LoadFile(const char* folder, const char* line, const char* group) = 0;
    virtual std::string GetTaskKey(const TaskEntry& entry);

    // The key a manager files a resource under: its name, plus ":" and the list name when that is
    // not empty (null reads as empty).
    static std::string ListKey(std::string_view name, std::string_view list);
    static std::string ListKey(std::string_view name, const char* list) {
        return ListKey(name, list != nullptr ? std::string_view(list) : std::string_view());
    }

    // Queues every file of the list.
    void AddListToTask(const char* path, const char* group);
    bool IsInTask(const char* key) const;
    void ClearTask();
    // Loads every queued file in queue order, then empties the task.
    void ExecuteTask();
    // Loads queued files from the task cursor on while the time the next one would be done by,
    // at the rate achieved so far in this step, stays within the budget. At least one file is
    // loaded when the task is pending, none when it is not. Each file loaded moves the first weight
    // of `weights` into the record's loaded weight.
    void ExecuteTaskTimed(WeightList& weights, Progress& record);
    // Appends GetFileWeight of every queued key, in queue order.
    void GetTaskWeights(WeightList& weights);
    // A picture of a kind with a pixel weight: its pixels (at least the minimum), as its header gives
    // them, times that weight (more for a large picture); what a picture costs to load goes by its
    // pixels, which a small, well-packed file does not show. Any other file (a picture whose header cannot be read
    // included): its size, times the factor of its extension's type weight (at least the minimum
    // size) when the extension, compared exactly, has one.
    float GetFileWeight(const char* path);
    void SetTypeWeight(const char* extension, float factor, uint32_t minSize);
    // Pictures of the kind weigh `perPixel` a pixel, and no less than `minPixels` pixels (what
    // reading any file costs); a pixel of a picture of n pixels weighs 1 + n / largePixels times as
    // much when largePixels is not 0 (a large picture's pixels no longer stay in the caches). A
    // perPixel of 0 takes the kind back to its size.
    void SetPixelWeight(aImageKind kind, float perPixel, uint32_t minPixels, uint32_t largePixels = 0);
    void SetLoadCallback(LoadCallback callback) { m_loadCallback = callback; }

    // Task cursor: put on the first entry before timed loading; the task is pending while the cursor
    // has entries left.
    void ResetTaskCursor() { m_taskCursor = 0; }
    bool IsTaskPending() const { return !m_task.empty() && m_taskCursor < m_task.size(); }
    const std::vector<TaskEntry>& GetTask() const { return m_task; }

protected:
    // For LoadFile implementations: tell the callback, when there is one.
    void NotifyLoaded(const char* fileName) const {
        if (m_loadCallback != nullptr) {
            m_loadCallback(fileName);
        }
    }

    LoadCallback m_loadCallback = nullptr;
    aStringList m_listReader;
    std::string m_listPath;
    bool m_listOpen = false;
    std::set<std::string> m_taskKeys;
    std::vector<TaskEntry> m_task;
    std::size_t m_taskCursor = 0;
    std::map<std::string, TypeWeight> m_typeWeights;

private:
    struct PixelWeight {
        float perPixel = 0.0f;
        uint32_t minPixels = 0;
        uint32_t largePixels = 0;
    };
    static constexpr std::size_t kImageKinds = static_cast<std::size_t>(aImageKind::PNM) + 1;
    PixelWeight m_pixelWeights[kImageKinds] = {};
    bool m_weighsPixels = false;  // a kind has a pixel weight: headers are read
};
