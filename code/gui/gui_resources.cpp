// The server's ties to the engine's resources: images, fonts and sounds.
#include "gui_resources.h"

#include "gfx/a_imagemanager.h"
#include "gui_server.h"
#include "util/a_log.h"

#include "gfx/a_font.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"

namespace GUI {

void PlaySoundOnce(aSound* sound) {
    if (sound != nullptr) sound->play(false, sound->getVolume(), sound->getPan());
}

// HasImage and GetImage take a C string, so the view is copied to get a terminated name. A missing
// image manager is logged like a missing image and also returns null.
aImage* Server::GetImage(std::string_view name) const {
    const std::string n(name);
    if (m_images != nullptr && m_images->HasImage(n.c_str())) return m_images->GetImage(n.c_str());
    log_printf("GUI::Server::GetImage - image \"%s\" not found!", n.c_str());
    return nullptr;
}

// The caller gets its own clone of the managed sound, not the shared one, and hands it back
// through ReleaseSound, which gives it to the manager's DeleteClone.
aSound* Server::NewSound(std::string_view name) const {
    const std::string n(name);
    if (m_sounds != nullptr && m_sounds->HasSound(n, "")) return m_sounds->CloneSound(m_sounds->GetSound(n, ""), 0);
    log_printf("Server::NewSound - sound '%s' not found!", n.c_str());
    return nullptr;
}

void Server::ReleaseSound(aSound* sound) const {
    if (sound != nullptr && m_sounds != nullptr) m_sounds->DeleteClone(sound);
}

// The caller owns the new font. GetFont calls this on first use, and the destructor frees each
// font through DeleteFont.
aFont* Server::LoadFont(const std::string& path) {
    return new aFont(path.c_str());
}

void Server::DeleteFont(aFont* font) {
    delete font;
}

}  // namespace GUI
