/*
 * Builds sprite animations from an options file in which each section describes one animation: its
 * texture, its first cell, frame count, frame time, mode flags and pixel gap. Paths queued with
 * AddFileToTask are loaded by LoadTasks. LoadFile and UnloadFile read sections through OpenFile,
 * which keeps the last file opened. Animations are stored by value under ListKey(section, list),
 * and GetAnim hands out a pointer into that map.
 */
#include "gfx/a_animmanager.h"

#include "a_basemanager.h"
#include "gfx/a_font_scanner.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "util/a_log.h"

CAnimManager::CAnimManager() = default;

CAnimManager::~CAnimManager() = default;

void CAnimManager::AddFileToTask(const char* path, const char* list) {
    m_tasks.emplace_back(path != nullptr ? path : "", list != nullptr ? list : "");
}

void CAnimManager::LoadTasks() {
    // Loading may queue nothing new, but work on a copy all the same.
    const std::vector<std::pair<std::string, std::string>> tasks = std::move(m_tasks);
    m_tasks.clear();
    for (const auto& [path, list] : tasks) LoadFile(path.c_str(), list.c_str());
}

void CAnimManager::OpenFile(const char* path) {
    const std::string p = path != nullptr ? path : "";
    // Only a different path reloads m_file; the same path again reuses what was read the first
    // time.
    if (m_fileOpen && p == m_filePath) return;
    m_file.load(p.c_str());
    m_filePath = p;
    m_fileOpen = true;
}

void CAnimManager::LoadFile(const char* path, const char* list) {
    if (m_imageManager == nullptr) {
        log_puts("CAnimManager. Class Not Initialized!");
        return;
    }
    const char* l = list != nullptr ? list : "";
    OpenFile(path);
    for (m_file.firstSection(); !m_file.isSectionEnd(); m_file.nextSection()) {
        const std::string key = aBaseManager::ListKey(m_file.getSectionName(), l);
        // The entry is created empty before it is built and erased if building fails, so a section
        // that fails leaves no key, and a duplicate keeps the first animation.
        const auto [it, added] = m_anims.try_emplace(key);
        if (!added) {
            log_puts(("AnimManager. Animation with name \"" + key + "\" already exist!").c_str());
            continue;
        }
        if (!buildAnim(it->second, l)) m_anims.erase(it);
    }
}

bool CAnimManager::buildAnim(aAnim& anim, const char* list) {
    const std::string section = m_file.getSectionName();
    const aImage* image = m_imageManager->GetImage(m_file.getKey("TextureName").c_str(), list);
    if (image == nullptr) return false;

    const std::string rectText = m_file.getKey("RectFirstSprite");
    int16_t x = 0, y = 0, width = 0, height = 0;
    aLineScanner scan(rectText);
    // All four numbers must read as shorts; x and y may be negative, but width and height may not.
    if (!scan.readShort(x) || !scan.readShort(y) || !scan.readShort(width) || !scan.readShort(height) || width < 0 ||
        height < 0) {
        log_puts(("AnimManager. Bad RectFirstSprite of animation \"" + section + "\": " + rectText).c_str());
        return false;
    }

    int32_t count = m_file.getKeyInt("FramesCount");
    if (count < 0 || count > MAX_FRAMES) {
        log_printf("AnimManager. FramesCount %d of animation \"%s\" cut to 0..%d", static_cast<int>(count),
                   section.c_str(), MAX_FRAMES);
        // An out-of-range count is clamped rather than rejected; for example, -3 becomes 0 frames.
        count = count < 0 ? 0 : MAX_FRAMES;
    }
    const float speed = m_file.GetFloat("AnimSpeed", 0.025f);
    // The default mode 1 is LOOP; 5 would be LOOP with PING_PONG.
    const int32_t mode = m_file.getKeyIntDef("AnimMode", 1);
    const int32_t step = m_file.getKeyIntDef("PixelsStep", 0);

    // Cells left to right, wrapping to the next row where the image ends.
    const int imageWidth = image->GetWidth();
    anim.clearFrames();
    aRect cell;
    cell.Set(x, y, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    // The lambda ignores its index and carries the cell between calls. With a first cell at (0,0),
    // width 32, step 2 and an image 100 wide, the frames come out at x 0, 34 and 68, then wrap to
    // (0,34), since 102+32 exceeds 100. A wrap returns to the first cell's x, not to 0.
    anim.addFrames(1, image, static_cast<std::size_t>(count), [&](std::size_t) {
        const aRect frame = cell;
        // The sums are done in 64 bits so that int16 coordinates plus width and step cannot
        // overflow before the comparison.
        int64_t nextX = static_cast<int64_t>(cell.x) + width + step;
        int64_t nextY = cell.y;
        if (nextX + width > imageWidth) {
            nextX = x;
            nextY += static_cast<int64_t>(height) + step;
        }
        cell.x = static_cast<int16_t>(nextX);
        cell.y = static_cast<int16_t>(nextY);
        return frame;
    });
    // Each animation is left running from its first frame, with the file's mode as its flags.
    anim.firstFrame();
    anim.setFrameTime(speed);
    anim.setInitialFlags(static_cast<uint32_t>(mode));
    anim.play();
    return true;
}

void CAnimManager::UnloadFile(const char* path, const char* list) {
    OpenFile(path);
    const char* l = list != nullptr ? list : "";
    for (m_file.firstSection(); !m_file.isSectionEnd(); m_file.nextSection()) {
        // Only keys that match this file's section names under this list are removed; missing ones
        // are skipped silently.
        const auto it = m_anims.find(aBaseManager::ListKey(m_file.getSectionName(), l));
        if (it != m_anims.end()) m_anims.erase(it);
    }
}

aAnim* CAnimManager::GetAnim(const char* name, const char* list) {
    const std::string n = name != nullptr ? name : "";
    const auto it = m_anims.find(aBaseManager::ListKey(n, list));
    if (it != m_anims.end()) return &it->second;
    std::string message = "AnimManager. Cannot find animation: " + n;
    // The list is shown only when one was given.
    if (list != nullptr && *list != '\0') message += std::string(" : ") + list;
    log_puts(message.c_str());
    return nullptr;
}

bool CAnimManager::HasAnim(const char* name, const char* list) const {
    // The same lookup as GetAnim, but it writes no log line.
    return m_anims.find(aBaseManager::ListKey(name != nullptr ? name : "", list)) != m_anims.end();
}
