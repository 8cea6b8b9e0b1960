/*
 * Loads the files named in list files through the LoadFile, UnloadFile and ParseListLine of the
 * managers derived from aBaseManager. One list at a time is kept read in m_listReader, and each
 * list walk copies its lines first. Files can also be queued as TaskEntry items keyed by folder
 * plus file name. The queue is then loaded all at once, or a few files per call within a
 * millisecond budget using the weights from GetTaskWeights. A file's weight comes from its pixel
 * count when its picture kind has a pixel weight, otherwise from its size and extension.
 */
#include "a_basemanager.h"

#include <algorithm>

#include "a_step_clock.h"
#include "gfx/a_image_header.h"
#include "platform/pf_time.h"
#include "util/a_file.h"
#include "util/a_log.h"

namespace {

// When set, this clock replaces the platform tick count for ExecuteTaskTimed's timing; null means
// the platform clock.
uint32_t (*g_stepClock)() = nullptr;

}  // namespace

uint32_t step_clock::nowMs() {
    return g_stepClock != nullptr ? g_stepClock() : platform::tickMs();
}

void step_clock::set(uint32_t (*clock)()) {
    g_stepClock = clock;
}

aBaseManager::aBaseManager() = default;

aBaseManager::~aBaseManager() = default;

// A null path reads as the empty path. While a list is open, asking for the same path again does
// not reread the file, so LoadList, GetListSize and the others cost one read together.
void aBaseManager::OpenList(const char* path) {
    const char* p = path != nullptr ? path : "";
    if (m_listOpen && m_listPath == p) {
        return;
    }
    m_listReader.Clear();
    m_listReader.LoadFile(p);
    m_listPath = p;
    m_listOpen = true;
}

std::size_t aBaseManager::GetListSize(const char* path) {
    OpenList(path);
    return m_listReader.lines().size();
}

void aBaseManager::LoadList(const char* path, const char* group) {
    OpenList(path);
    // The list's folder, with which LoadFile resolves each line's file name.
    const std::string folder = file_getPath(path);
    const std::size_t count = GetListSize(path);
    // The lines are copied: loading a file may read another list into the reader.
    const std::vector<std::string> lines = m_listReader.lines();
    for (std::size_t i = 0; i < count && i < lines.size(); ++i) {
        LoadFile(folder.c_str(), lines[i].c_str(), group);
    }
    m_listReader.First();
}

void aBaseManager::UnloadList(const char* path, const char* group) {
    OpenList(path);
    const std::vector<std::string> lines = m_listReader.lines();
    for (const std::string& line : lines) {
        UnloadFile(line.c_str(), group);
    }
    m_listReader.First();
}

void aBaseManager::GetListFiles(const char* path, std::vector<std::string>& files) {
    OpenList(path);
    const std::string folder = file_getPath(path);
    const std::vector<std::string> lines = m_listReader.lines();
    for (const std::string& line : lines) {
        files.push_back(folder + ParseListLine(line.c_str()));
    }
}

// Example: name "hero.png" and list "_images.list" give "hero.png:_images.list"; an empty list
// gives "hero.png".
std::string aBaseManager::ListKey(std::string_view name, std::string_view list) {
    std::string key(name);
    if (!list.empty()) {
        key += ':';
        key += list;
    }
    return key;
}

// Example: folder "data/" and file name "hero.png" give "data/hero.png"; GetTaskWeights passes
// this key to GetFileWeight as a path.
std::string aBaseManager::GetTaskKey(const TaskEntry& entry) {
    return entry.folder + entry.fileName;
}

void aBaseManager::AddFileToTask(const char* folder, const char* line, const char* group) {
    TaskEntry entry;
    entry.group = group != nullptr ? group : "";
    entry.line = line != nullptr ? line : "";
    entry.folder = folder != nullptr ? folder : "";
    entry.fileName = ParseListLine(entry.line.c_str());
    std::string key = GetTaskKey(entry);
    m_task.push_back(std::move(entry));
    // The entry is queued before the check, so a duplicate is loaded twice, while the set keeps a
    // single key for IsInTask.
    if (m_taskKeys.count(key) != 0) {
        log_printf("aBaseManager::AddFileToTask : Iterative adding file to task  \"%s\"", key.c_str());
    }
    m_taskKeys.insert(std::move(key));
}

void aBaseManager::AddListToTask(const char* path, const char* group) {
    std::vector<std::string> files;
    GetListFiles(path, files);
    OpenList(path);
    const std::string folder = file_getPath(path);
    const std::size_t count = GetListSize(path);
    const std::vector<std::string> lines = m_listReader.lines();
    // The file list is walked beside the lines; it running out first means the two disagree.
    for (std::size_t i = 0; i < count && i < lines.size(); ++i) {
        if (i >= files.size()) {
            log_printf("aBaseManager::AddListToTask decode error! \"%s\"", path != nullptr ? path : "");
            break;
        }
        AddFileToTask(folder.c_str(), lines[i].c_str(), group);
    }
    m_listReader.First();
}

bool aBaseManager::IsInTask(const char* key) const {
    return key != nullptr && m_taskKeys.count(key) != 0;
}

void aBaseManager::ClearTask() {
    m_task.clear();
    m_taskKeys.clear();
    // The cursor goes back to 0 with the queue, so a later timed run starts at the first entry.
    m_taskCursor = 0;
}

void aBaseManager::ExecuteTask() {
    // Entries are copied before loading: a manager's LoadFile may queue or clear.
    for (std::size_t i = 0; i < m_task.size(); ++i) {
        const TaskEntry entry = m_task[i];
        LoadFile(entry.folder.c_str(), entry.line.c_str(), entry.group.c_str());
    }
    ClearTask();
}

void aBaseManager::ExecuteTaskTimed(WeightList& weights, Progress& record) {
    // An empty task, or a cursor past its end, has nothing to load.
    while (IsTaskPending()) {
        if (!weights.empty()) {
            // The front weight is counted for the file loaded next, so the weights pair with the
            // entries from the cursor on, as GetTaskWeights gives them after ResetTaskCursor.
            record.loadedWeight += weights.front();
            weights.pop_front();
        }
        const TaskEntry entry = m_task[m_taskCursor];
        ++m_taskCursor;
        LoadFile(entry.folder.c_str(), entry.line.c_str(), entry.group.c_str());

        // Unsigned subtraction, so a clock that wrapped after startTime still gives the small
        // elapsed time.
        const float elapsed = static_cast<float>(step_clock::nowMs() - record.startTime);
        float predicted = 0.0f;
        if (elapsed > 0.0f) {
            // Nothing loaded by weight gives no rate: the next file cannot be predicted to fit.
            if (!(record.loadedWeight > 0.0f)) {
                break;
            }
            const float next = weights.empty() ? 0.0f : weights.front();
            const float rate = record.loadedWeight / elapsed;
            // predicted is elapsed × (loaded + next) / loaded. Example: 100 weight loaded in 50 ms
            // and a next file of 60 give a rate of 2 per ms and a prediction of 80 ms; with a 100
            // ms budget loading goes on, with an 80 ms budget it stops.
            predicted = (next + record.loadedWeight) / rate;
        }
        // At an elapsed time of 0 the prediction stays 0, so loading goes on unless the budget is
        // 0, which stops after the first file.
        if (!(predicted < static_cast<float>(record.budget))) {
            break;
        }
    }
}

void aBaseManager::GetTaskWeights(WeightList& weights) {
    for (const TaskEntry& entry : m_task) {
        weights.push_back(GetFileWeight(GetTaskKey(entry).c_str()));
    }
}

float aBaseManager::GetFileWeight(const char* path) {
    if (m_weighsPixels) {
        const aImageHeader header = image_readFileHeader(path);
        const PixelWeight& weight = m_pixelWeights[static_cast<std::size_t>(header.kind)];
        if (header.known() && weight.perPixel > 0.0f) {
            // Example: perPixel 0.5, minPixels 1000, largePixels 1000000. A 2000×1000 picture has
            // 2000000 pixels, a large factor of 3 and a weight of 3000000; a 10×10 picture counts
            // as 1000 pixels and weighs 500.5.
            const double pixels = std::max(header.pixels(), static_cast<double>(weight.minPixels));
            const double large = weight.largePixels > 0 ? 1.0 + pixels / weight.largePixels : 1.0;
            return static_cast<float>(weight.perPixel * pixels * large);
        }
    }
    const uint32_t size = file_getSize(path);
    const std::string ext = file_getExt(path);
    const auto found = m_typeWeights.find(ext);
    if (found == m_typeWeights.end()) {
        return static_cast<float>(size);
    }
    // Example: factor 2, minSize 1024: a 100-byte file weighs 2048 and a 4096-byte file weighs
    // 8192.
    return found->second.factor * static_cast<float>(std::max(size, found->second.minSize));
}

void aBaseManager::SetTypeWeight(const char* extension, float factor, uint32_t minSize) {
    m_typeWeights[extension != nullptr ? extension : ""] = TypeWeight{factor, minSize};
}

void aBaseManager::SetPixelWeight(aImageKind kind, float perPixel, uint32_t minPixels, uint32_t largePixels) {
    const auto k = static_cast<std::size_t>(kind);
    // Out-of-range kinds and Unknown are ignored.
    if (k >= kImageKinds || kind == aImageKind::Unknown) return;
    m_pixelWeights[k] = {perPixel > 0.0f ? perPixel : 0.0f, minPixels, largePixels};
    // The flag is rebuilt from every kind, so setting the last positive perPixel to 0 stops
    // GetFileWeight from reading headers.
    m_weighsPixels = false;
    for (const PixelWeight& w : m_pixelWeights) m_weighsPixels = m_weighsPixels || w.perPixel > 0.0f;
}
