#pragma once

#include <cstdint>
#include <string>

#include "a_resmanager.h"
#include "gfx/a_image.h"
#include "gui_server.h"
#include "items/cItemValues.h"
#include "items/objects/CSpyObject.h"
#include "util/a_locale_server.h"

// Keys that the two text kinds read alike, through the items' reader.
namespace text_keys {

// "Width", "Height": with an image the side when given, else the image's; without one the side,
// told when missing where the section names no image (one it names that is refused was told).
inline void ReadSize(const cItemValues& values, const aImage* image, bool imageGiven, uint32_t& width, uint32_t& height) {
    const bool needed = image == nullptr && !imageGiven;
    const int32_t w = image != nullptr ? static_cast<int32_t>(image->GetWidth()) : 0;
    const int32_t h = image != nullptr ? static_cast<int32_t>(image->GetHeight()) : 0;
    width = static_cast<uint32_t>(values.Int("Width", w, 0, CSpyObject::kMaxSide, needed));
    height = static_cast<uint32_t>(values.Int("Height", h, 0, CSpyObject::kMaxSide, needed));
}

// "Font": a font of the GUI; none (told) for any other name.
inline std::string ReadFont(const cItemValues& values) {
    const GUI::Server* gui = GUI::Server::getSingletonPtr();
    return values.Name(
        "Font", ValueKind::Font, "font", [gui](const std::string& n) { return gui == nullptr || gui->HasFont(n); },
        "the object shows no text", true);
}

// "StringID": a text of the game's texts; none (told) for any other id.
inline std::string ReadText(const cItemValues& values) {
    CResManager* hub = CResManager::getSingletonPtr();
    const aLocaleServer* texts = hub != nullptr ? hub->GetLocaleServer() : nullptr;
    return values.Name(
        "StringID", ValueKind::Text, "text",
        [texts](const std::string& n) { return texts == nullptr || texts->findString(n.c_str(), "") != nullptr; },
        "the object shows no text of its own");
}

}  // namespace text_keys
