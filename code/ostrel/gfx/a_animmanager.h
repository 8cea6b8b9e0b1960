#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gfx/a_anim.h"
#include "util/a_options_file.h"
#include "util/a_string_less.h"

class aImageManager;

// Frame animations from animation files: one section per animation, its frames a row of equally
// sized cells of one image of the image manager, wrapped onto further rows where the image ends.
// Keys:
//     TextureName     = image name, looked up in the animation's list (required)
//     RectFirstSprite = x y width height of the first cell (required)
//     FramesCount     = number of frames, 0..65535 (required)
//     AnimSpeed       = seconds per frame (0.025)
//     AnimMode        = initial flags: 1 loop, 2 backward, 4 ping-pong (1)
//     PixelsStep      = gap between neighbouring cells, across and down (0)
// Animations are filed under the section name, followed by ":" and the list name when there is
// one; keys compare without regard to case. Callers copy the animation (sharing its frames) and
// play the copy.
class CAnimManager {
public:
    static constexpr int MAX_FRAMES = 65535;

    CAnimManager();
    ~CAnimManager();
    CAnimManager(const CAnimManager&) = delete;
    CAnimManager& operator=(const CAnimManager&) = delete;

    void SetImageManager(aImageManager* manager) { m_imageManager = manager; }
    aImageManager* GetImageManager() const { return m_imageManager; }

    void AddFileToTask(const char* path, const char* list);
    // Loads every queued file in queue order, then empties the queue.
    void LoadTasks();
    void ClearTasks() { m_tasks.clear(); }
    const std::vector<std::pair<std::string, std::string>>& GetTasks() const { return m_tasks; }

    void LoadFile(const char* path, const char* list);
    // Erases the animation of every section of the file.
    void UnloadFile(const char* path, const char* list);

    // The stored animation, or null (logged).
    aAnim* GetAnim(const char* name, const char* list = "");
    bool HasAnim(const char* name, const char* list = "") const;
    std::size_t GetAnimCount() const { return m_anims.size(); }

    // Reads the file unless it is the one read last.
    void OpenFile(const char* path);

private:
    // Builds the animation of the current section of the open file; false when it cannot be made.
    bool buildAnim(aAnim& anim, const char* list);

    std::map<std::string, aAnim, aCaselessLess> m_anims;
    aImageManager* m_imageManager = nullptr;
    aOptionsFile m_file;
    std::string m_filePath;
    bool m_fileOpen = false;
    std::vector<std::pair<std::string, std::string>> m_tasks;
};
