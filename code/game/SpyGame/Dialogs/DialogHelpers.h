#pragma once

#include <cstdint>
#include <string>

class aImage;
class aSound;
namespace GUI {
class Widget;
}

namespace dialogs {

// The localised text of the id in the group; "String '<id>' not found!" when it is missing or empty.
// Either case leaves a line in the log: the locale server's "not found", or "String [<group>:<id>] is
// empty" in its form.
std::u16string LocalText(const std::string& id, const std::string& group);
// The size of the screen the game draws on (1024 x 768 without a graphics server).
int32_t ScreenWidth();
int32_t ScreenHeight();
// The image of that name in the list, or null (the image manager logs a missing one).
aImage* FindImage(const char* name, const char* list);
// The sound of that name in the unnamed list, or null.
aSound* FindSound(const char* name);
// Plays a sound once at its own volume and pan; nothing without one.
void PlayOnce(aSound* sound);
// A static image widget shows the image, or none; other widgets are left alone.
void SetWidgetImage(GUI::Widget* widget, const aImage* image);
// Lays a static text out at once so that its height is known; 0 for other widgets.
float TextHeight(GUI::Widget* widget);
// Sets the text's horizontal formatting when it is a static text.
void SetHorzFormatting(GUI::Widget* widget, int32_t formatting);

}  // namespace dialogs
