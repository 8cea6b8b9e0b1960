#pragma once

// The puzzle gallery walked in a world whose rooms' settings files were changed before the start:
// the changed rooms played by hand and left, one after another, as a player walks the gallery.

#include <cstddef>
#include <string>
#include <vector>

#include "playthrough_driver.h"

namespace playthrough {

// A new game into the gallery, then each hand-played room named in `rooms` entered, played by hand
// and left: won where `play`, else its moves played all the same, its message closed and no win.
// `walked`, where given, counts the rooms walked. Fatal failures end it; the caller checks.
void walkTheGalleryRooms(PlaythroughDriver& run, const std::vector<std::string>& rooms, bool play,
                         std::size_t* walked = nullptr);

}  // namespace playthrough
