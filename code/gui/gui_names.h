/*
 * Defines every event and property name as an inline constexpr char array, so each name is one
 * object for the whole program. A PropertySet can keep the pointer AddProperty receives, and the
 * same constant converts to std::string_view without copying. Event and property names sit in
 * separate namespaces, so equal texts can exist in both.
 */
#pragma once

// Event and property names. Every table of the library keys on these shared constants (compared
// without regard to case), so no widget keeps a copy of a name and firing by name builds no string.
namespace GUI {

namespace EventName {
// Every widget.
inline constexpr char FocusGain[] = "FocusGain";
inline constexpr char FocusLost[] = "FocusLost";
inline constexpr char Hide[] = "Hide";
inline constexpr char Show[] = "Show";
// Same text as PropertyName::Enabled; only the namespace tells the event constant from the
// property one.
inline constexpr char Enabled[] = "Enabled";
inline constexpr char Disabled[] = "Disabled";
inline constexpr char MouseEnter[] = "MouseEnter";
inline constexpr char MouseLeave[] = "MouseLeave";
inline constexpr char MouseDown[] = "MouseDown";
inline constexpr char MouseUp[] = "MouseUp";
inline constexpr char MouseMove[] = "MouseMove";
inline constexpr char MouseWheel[] = "MouseWheel";
// DoubleClick and TripleClick both have 11 characters and end in 'k', but they begin with
// different letters, so NameKey gives them different keys.
inline constexpr char Click[] = "Click";
inline constexpr char DoubleClick[] = "DoubleClick";
inline constexpr char TripleClick[] = "TripleClick";
inline constexpr char KeyDown[] = "KeyDown";
inline constexpr char KeyUp[] = "KeyUp";
inline constexpr char KeyPress[] = "KeyPress";
inline constexpr char TextChanged[] = "TextChanged";
inline constexpr char FontChanged[] = "FontChanged";
inline constexpr char Moved[] = "Moved";
inline constexpr char Sized[] = "Sized";
inline constexpr char BeginRender[] = "BeginRender";
inline constexpr char EndRender[] = "EndRender";
// Window.
inline constexpr char DragStarted[] = "DragStarted";
inline constexpr char Dragging[] = "Dragging";
inline constexpr char DragFinished[] = "DragFinished";
// Sliders, scroll bars, edit boxes, scroll containers.
inline constexpr char ThumbTrackStarted[] = "ThumbTrackStarted";
inline constexpr char ThumbTrackFinished[] = "ThumbTrackFinished";
inline constexpr char PositionChanged[] = "PositionChanged";
// Check and option buttons.
inline constexpr char CheckChanged[] = "CheckChanged";
inline constexpr char OptionChanged[] = "OptionChanged";
// Edit box and memo.
inline constexpr char EditboxFull[] = "EditboxFull";
inline constexpr char RebuildLayout[] = "RebuildLayout";
// List box.
inline constexpr char ListContentsChanged[] = "ListContentsChanged";
inline constexpr char SelectionChanged[] = "SelectionChanged";
inline constexpr char SortingModeChanged[] = "SortingModeChanged";
inline constexpr char MultiselectModeChanged[] = "MultiselectModeChanged";
// Spinner.
inline constexpr char MinimumValueChanged[] = "MinimumValueChanged";
// NameKey gives this name and MinimumValueChanged the same key (19 characters, 'm' first, 'd'
// last), so a lookup by key still has to compare the whole names.
inline constexpr char MaximumValueChanged[] = "MaximumValueChanged";
inline constexpr char ValueChanged[] = "ValueChanged";
inline constexpr char StepChanged[] = "StepChanged";
inline constexpr char InputModeChanged[] = "InputModeChanged";
}  // namespace EventName

namespace PropertyName {
// Every widget.
inline constexpr char AreaRect[] = "AreaRect";
// Within one PropertySet, names that differ only in case count as one: AddProperty logs the second
// and keeps the first slot.
inline constexpr char Region[] = "Region";
inline constexpr char Visible[] = "Visible";
inline constexpr char Enabled[] = "Enabled";
inline constexpr char Static[] = "Static";
inline constexpr char MouseAutoRepeat[] = "MouseAutoRepeat";
inline constexpr char AutoRepeatRate[] = "AutoRepeatRate";
inline constexpr char AutoRepeatDelay[] = "AutoRepeatDelay";
inline constexpr char FadeInTime[] = "FadeInTime";
inline constexpr char FadeOutTime[] = "FadeOutTime";
inline constexpr char SoundMove[] = "SoundMove";
inline constexpr char SoundClick[] = "SoundClick";
inline constexpr char Parent[] = "Parent";
inline constexpr char Font[] = "Font";
// FontSize and FillType share one NameKey (8 characters, 'f' first, 'e' last). If both are
// registered in one PropertySet, the second finds its bit already set and searches before adding.
inline constexpr char FontSize[] = "FontSize";
inline constexpr char Text[] = "Text";
inline constexpr char Alpha[] = "Alpha";
inline constexpr char InheritsAlpha[] = "InheritsAlpha";
inline constexpr char AlwaysOnTop[] = "AlwaysOnTop";
inline constexpr char RiseOnClick[] = "RiseOnClick";
inline constexpr char NotifyRender[] = "NotifyRender";
inline constexpr char MultiClick[] = "MultiClick";
inline constexpr char MultiClickTime[] = "MultiClickTime";
inline constexpr char HorizontalAlign[] = "HorizontalAlign";
inline constexpr char VerticalAlign[] = "VerticalAlign";
inline constexpr char Modal[] = "Modal";
inline constexpr char Cursor[] = "Cursor";
inline constexpr char ClipByParent[] = "ClipByParent";
inline constexpr char Tag[] = "Tag";
inline constexpr char Hotkey[] = "Hotkey";
// Window.
inline constexpr char Drag[] = "Drag";
inline constexpr char NormalStyle[] = "NormalStyle";
inline constexpr char HoverStyle[] = "HoverStyle";
inline constexpr char DisabledStyle[] = "DisabledStyle";
// Style.
inline constexpr char Image[] = "Image";
inline constexpr char AutoSlice[] = "AutoSlice";
// EdgeGlobal and EdgeBottom are both 10 characters starting with 'e' but end in 'l' and 'm', so
// their keys differ.
inline constexpr char EdgeGlobal[] = "EdgeGlobal";
inline constexpr char FillType[] = "FillType";
inline constexpr char TopLeft[] = "TopLeft";
inline constexpr char TopRight[] = "TopRight";
inline constexpr char BottomLeft[] = "BottomLeft";
inline constexpr char BottomRight[] = "BottomRight";
inline constexpr char Left[] = "Left";
inline constexpr char Top[] = "Top";
inline constexpr char Right[] = "Right";
inline constexpr char Bottom[] = "Bottom";
inline constexpr char Interior[] = "Interior";
inline constexpr char EdgeLeft[] = "EdgeLeft";
inline constexpr char EdgeTop[] = "EdgeTop";
inline constexpr char EdgeRight[] = "EdgeRight";
inline constexpr char EdgeBottom[] = "EdgeBottom";
// Mouse cursor ("Image" as above).
inline constexpr char ImageRect[] = "ImageRect";
// MouseCursor::EndFillProperties reads NumFrames with AsInt (1 when unset), FrameSize and HotSpot
// with AsPoint, FPS with AsFloat and ImageRect with AsRect.
inline constexpr char NumFrames[] = "NumFrames";
inline constexpr char FrameSize[] = "FrameSize";
// Lookups ignore ASCII case, so "fps" or "Fps" in a script finds this name through SameName.
inline constexpr char FPS[] = "FPS";
inline constexpr char HotSpot[] = "HotSpot";
}  // namespace PropertyName

}  // namespace GUI
