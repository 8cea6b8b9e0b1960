/*
 * Thin wrappers over the engine's resource hub, graphics server and GUI widgets. Each one checks
 * for a missing singleton, manager or widget of the wrong kind and falls back to a default (null,
 * zero, a 1024 x 768 screen, or the not-found text) instead of failing.
 */
#include "DialogHelpers.h"

#include "a_application.h"
#include "a_resmanager.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "gui_static_image.h"
#include "gui_static_text.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_string.h"

namespace dialogs {

std::u16string LocalText(const std::string& id, const std::string& group) {
    std::u16string text;
    // The locale server is asked first, before the hub's own lookup, so that an empty entry can be
    // told apart from one that does not exist.
    if (CResManager* hub = CResManager::getSingletonPtr()) {
        const aLocaleServer* texts = hub->GetLocaleServer();
        const std::u16string* found = texts != nullptr ? texts->findString(id.c_str(), group.c_str()) : nullptr;
        if (found == nullptr) {
            text = hub->GetString(id.c_str(), group.c_str());  // logs the miss
        } else if (found->empty()) {
            // Present but empty: the player would read the placeholder, so it is told like a miss.
            log_printf("aLocaleServer. String [%s] is empty", aLocaleServer::fullKey(id, group).c_str());
        } else {
            text = *found;
        }
    }
    // One fallback covers a missing hub, a miss and an empty entry alike, so the caller never gets
    // an empty text.
    if (text.empty()) {
        // The message is built as narrow text and widened with the code page 1251 conversion, so
        // an id's bytes are read in that code page.
        text = string_cp1251ToWide("String '" + id + "' not found!");
    }
    return text;
}

int32_t ScreenWidth() {
    // Both the application and its graphics server are checked, so this may be asked before either
    // exists.
    const aGraphServer* g = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    return g != nullptr ? g->getWidth() : 1024;
}

int32_t ScreenHeight() {
    const aGraphServer* g = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    return g != nullptr ? g->getHeight() : 768;
}

aImage* FindImage(const char* name, const char* list) {
    CResManager* hub = CResManager::getSingletonPtr();
    aImageManager* images = hub != nullptr ? hub->GetImageManager() : nullptr;
    return images != nullptr ? images->GetImage(name, list) : nullptr;
}

aSound* FindSound(const char* name) {
    CResManager* hub = CResManager::getSingletonPtr();
    aSoundManager* sounds = hub != nullptr ? hub->GetSoundManager() : nullptr;
    // Sounds are looked up in the list with the empty name.
    return sounds != nullptr ? sounds->GetSound(name, "") : nullptr;
}

void PlayOnce(aSound* sound) {
    if (sound != nullptr) {
        sound->play(false);
    }
}

void SetWidgetImage(GUI::Widget* widget, const aImage* image) {
    if (auto* picture = dynamic_cast<GUI::StaticImage*>(widget)) {
        picture->SetImage(image);
    }
}

float TextHeight(GUI::Widget* widget) {
    auto* text = dynamic_cast<GUI::StaticText*>(widget);
    if (text == nullptr) {
        return 0.0f;
    }
    // Run with zero seconds, so the refresh adds no elapsed time and only brings the layout up to
    // date before the height is read.
    text->Update(0.0f);
    return text->GetTextHeight();
}

void SetHorzFormatting(GUI::Widget* widget, int32_t formatting) {
    if (auto* text = dynamic_cast<GUI::StaticText*>(widget)) {
        text->SetHorzFormatting(formatting);
    }
}

}  // namespace dialogs
