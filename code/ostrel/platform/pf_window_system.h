#pragma once

// The game's window as the windowing system below SDL sees it (X11): a window destroyed from
// outside is told as such, and the errors its lost drawable raises do not end the program.
namespace platform {

// Notes the system's id of the game's window (0: none). On X11 an error handler is put in (once)
// that lets errors about the noted window pass once it is gone, and hands all others on.
void noteSystemWindow(unsigned long id);
// True when the SDL event tells that the noted window was destroyed (X11's DestroyNotify); the
// window counts as gone from then on.
bool isSystemWindowDestroyed(const void* sdlEvent);
// True once after an error showed the noted window gone before its destruction was told.
bool takeSystemWindowLost();

}  // namespace platform
