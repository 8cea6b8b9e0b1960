#pragma once

// Property names of the display and control widgets (static text and image, buttons, toggles,
// slider, scroll bar, list box). Like the names of gui_names.h they are constants that live as long
// as the program and compare without regard to case.
namespace GUI {
namespace ControlProperty {
// Static text and buttons.
inline constexpr char TextNormalColor[] = "TextNormalColor";
inline constexpr char TextDisabledColor[] = "TextDisabledColor";
inline constexpr char TextHoverColor[] = "TextHoverColor";
inline constexpr char TextPushedColor[] = "TextPushedColor";
inline constexpr char TextColor[] = "TextColor";
inline constexpr char HorzFormatting[] = "HorzFormatting";
inline constexpr char VertFormatting[] = "VertFormatting";
inline constexpr char LineSpacing[] = "LineSpacing";
inline constexpr char WordWrap[] = "WordWrap";
inline constexpr char TextHorzAlign[] = "TextHorzAlign";
inline constexpr char TextVertAlign[] = "TextVertAlign";
inline constexpr char TextPushOffset[] = "TextPushOffset";
inline constexpr char TextExtent[] = "TextExtent";
inline constexpr char ForceIntXY[] = "ForceIntXY";
// Images.
inline constexpr char Image[] = "Image";
inline constexpr char ImageRect[] = "ImageRect";
inline constexpr char Layout[] = "Layout";
inline constexpr char GlyphCount[] = "GlyphCount";
inline constexpr char NormalImage[] = "NormalImage";
inline constexpr char DisabledImage[] = "DisabledImage";
inline constexpr char HoverImage[] = "HoverImage";
inline constexpr char PushedImage[] = "PushedImage";
inline constexpr char NormalRect[] = "NormalRect";
inline constexpr char DisabledRect[] = "DisabledRect";
inline constexpr char HoverRect[] = "HoverRect";
inline constexpr char PushedRect[] = "PushedRect";
inline constexpr char Color[] = "Color";
inline constexpr char RotAngle[] = "RotAngle";
inline constexpr char RotCenter[] = "RotCenter";
inline constexpr char TransparentAlpha[] = "TransparentAlpha";
// Style buttons.
inline constexpr char NormalStyle[] = "NormalStyle";
inline constexpr char DisabledStyle[] = "DisabledStyle";
inline constexpr char HoverStyle[] = "HoverStyle";
inline constexpr char PushedStyle[] = "PushedStyle";
// Check boxes and radio buttons.
inline constexpr char Checked[] = "Checked";
inline constexpr char RightAlign[] = "RightAlign";
inline constexpr char GroupID[] = "GroupID";
// Sliders and scroll bars.
inline constexpr char Vertical[] = "Vertical";
inline constexpr char StepValue[] = "StepValue";
inline constexpr char Stretch[] = "Stretch";
inline constexpr char AutoHide[] = "AutoHide";
// List box.
inline constexpr char Sorting[] = "Sorting";
inline constexpr char Multiselect[] = "Multiselect";
inline constexpr char Bounds[] = "Bounds";
inline constexpr char SelectionColor[] = "SelectionColor";
}  // namespace ControlProperty
}  // namespace GUI
