// The server's ties to the engine's resources: images, fonts and sounds.
#include "gui_resources.h"

#include "gfx/a_imagemanager.h"
#include "gui_server.h"
#include "util/a_log.h"

#if __has_include("gfx/a_font.h")
#include "gfx/a_font.h"
#define GUI_HAVE_FONTS 1
#endif
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"

namespace GUI {

void PlaySoundOnce(aSound* sound) {
    if (sound != nullptr) sound->play(false, sound->getVolume(), sound->getPan());
}

aImage* Server::GetImage(std::string_view name) const {
    const std::string n(name);
    if (m_images != nullptr && m_images->HasImage(n.c_str())) return m_images->GetImage(n.c_str());
    log_printf("GUI::Server::GetImage - image \"%s\" not found!", n.c_str());
    return nullptr;
}

aSound* Server::NewSound(std::string_view name) const {
    const std::string n(name);
    if (m_sounds != nullptr && m_sounds->HasSound(n, "")) return m_sounds->CloneSound(m_sounds->GetSound(n, ""), 0);
    log_printf("Server::NewSound - sound '%s' not found!", n.c_str());
    return nullptr;
}

void Server::ReleaseSound(aSound* sound) const {
    if (sound != nullptr && m_sounds != nullptr) m_sounds->DeleteClone(sound);
}

aFont* Server::LoadFont(const std::string& path) {
#ifdef GUI_HAVE_FONTS
    return new aFont(path.c_str());
#else
    (void)path;
    return nullptr;
#endif
}

void Server::DeleteFont(aFont* font) {
#ifdef GUI_HAVE_FONTS
    delete font;
#else
    (void)font;
#endif
}

}  // namespace GUI
