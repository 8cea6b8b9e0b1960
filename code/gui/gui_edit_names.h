/*
 * Names the properties that the edit box, memo, static animation, shape and spinner widgets read
 * from scripts, grouped by widget. Each is an inline constexpr char array in GUI::PropertyName, so
 * every file that includes this header shares one definition. The edit box registers its fourteen
 * names in its constructor and converts the set values into fields in EndFillProperties.
 */
#pragma once

// Property names of the editing widgets, the animation, the shape and the spinner (shared
// constants, as in gui_names.h).
namespace GUI::PropertyName {
// Edit box.
inline constexpr char Centered[] = "Centered";
// Editbox reads 0, which is also its default, as a limit by the widget width instead of by a
// character count.
inline constexpr char MaxLength[] = "MaxLength";
inline constexpr char Charset[] = "Charset";
// Editbox accepts "upper" or "lower" in any case; any other value keeps characters as typed.
inline constexpr char CharCase[] = "CharCase";
inline constexpr char NormalTextColor[] = "NormalTextColor";
inline constexpr char DisabledTextColor[] = "DisabledTextColor";
inline constexpr char CursorOnTime[] = "CursorOnTime";
inline constexpr char CursorOffTime[] = "CursorOffTime";
// Only the first character of the UTF-8 value is used.
inline constexpr char CursorChar[] = "CursorChar";
inline constexpr char CursorColor[] = "CursorColor";
inline constexpr char SelectionColor[] = "SelectionColor";
inline constexpr char AllowCopyPaste[] = "AllowCopyPaste";
inline constexpr char ForceIntXY[] = "ForceIntXY";
inline constexpr char AllowCyrillic[] = "AllowCyrillic";
// Memo.
inline constexpr char LineSpacing[] = "LineSpacing";
inline constexpr char WordWrap[] = "WordWrap";
inline constexpr char HistorySize[] = "HistorySize";
// Static animation ("NumFrames", "FrameSize" and "FPS" as for cursors).
inline constexpr char AnimType[] = "AnimType";
inline constexpr char StartFrame[] = "StartFrame";
inline constexpr char NormalImage[] = "NormalImage";
inline constexpr char NormalRect[] = "NormalRect";
inline constexpr char DisabledImage[] = "DisabledImage";
inline constexpr char DisabledRect[] = "DisabledRect";
inline constexpr char Color[] = "Color";
inline constexpr char RotAngle[] = "RotAngle";
inline constexpr char RotCenter[] = "RotCenter";
// Shape.
inline constexpr char ShapeStyle[] = "ShapeStyle";
inline constexpr char PenWidth[] = "PenWidth";
inline constexpr char PenColor[] = "PenColor";
inline constexpr char FillColor[] = "FillColor";
// Spinner.
inline constexpr char Minimum[] = "Minimum";
inline constexpr char Maximum[] = "Maximum";
inline constexpr char Value[] = "Value";
inline constexpr char Step[] = "Step";
inline constexpr char InputMode[] = "InputMode";
}  // namespace GUI::PropertyName
