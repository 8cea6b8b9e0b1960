#pragma once

#include <memory>
#include <string>

#include "platform/pf_render_device.h"

namespace platform {

// A system font on the device: the face fontconfig finds for the description's name, height and
// weight (else "sans-serif:bold"), its glyphs (Latin, Latin-1, Cyrillic and common punctuation)
// rendered once into an atlas texture and drawn through the device's sprite path. Null with the
// reason when no face can be opened or the atlas cannot be made.
std::unique_ptr<TextFont> createTextFont(RenderDevice& device, const FontDesc& desc, std::string& reason);

}  // namespace platform
