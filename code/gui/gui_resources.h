#pragma once

class aSound;

namespace GUI {

// Plays a widget sound once, not looped, with the sound's own volume and pan; null plays nothing.
void PlaySoundOnce(aSound* sound);

}  // namespace GUI
