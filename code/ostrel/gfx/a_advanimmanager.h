#pragma once

#include <map>
#include <memory>
#include <string>

#include "a_basemanager.h"
#include "gfx/a_advanim.h"
#include "util/a_string_less.h"

class aImageManager;

// The resource manager for layered animations. Each list line names an animation; the file read
// is the name followed by ".ini" in the list's folder, its textures are looked up in the image
// manager under the same list name. An animation is filed under its name, followed by ":" and the
// list name when there is one (keys compare without regard to case). Users play copies.
class aAdvAnimManager : public aBaseManager {
public:
    aAdvAnimManager() = default;
    ~aAdvAnimManager() override;

    void SetImageManager(aImageManager* images) { m_images = images; }
    aImageManager* GetImageManager() const { return m_images; }

    // Erases the animation of the name in the list; true when it was there. Copies live on.
    bool UnloadFile(const char* name, const char* list) override;
    // The line as it is.
    std::string ParseListLine(const char* line) override;
    void LoadFile(const char* folder, const char* line, const char* list) override;

    // The loaded animation, or null (logged with the bare name). Copy it; never play it.
    aAdvAnim* GetAnim(const char* name, const char* list = "");
    // The same test without a log line.
    bool IsAnimLoaded(const char* name, const char* list = "");

    std::size_t GetCount() const { return m_anims.size(); }

private:
    using Map = std::map<std::string, std::shared_ptr<aAdvAnim>, aCaselessLess>;
    Map m_anims;
    Map::iterator m_last = m_anims.end();
    aImageManager* m_images = nullptr;
};
