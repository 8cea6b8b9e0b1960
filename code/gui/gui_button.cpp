/*
 * Implements the push-button family. ButtonBase turns its text properties into alignment, margins,
 * push offset and four text colours, sets the pushed flag from mouse events, and draws the
 * widget's text line by line. ImageButton and StyleButton first draw one image or style frame for
 * the present state, then call DrawText over it. Properties registered in the constructors are
 * read in EndFillProperties, and each subclass calls its base version first. Images and styles are
 * looked up by name in the Server singleton, so without a server they come back null. Both
 * subclasses pick what to draw in the same order: disabled, pushed, hover cross-fade, full hover,
 * then normal.
 */
#include "gui_button.h"

#include <algorithm>
#include <cmath>

#include "gfx/a_font.h"
#include "gfx/a_image.h"
#include "gui_color.h"
#include "gui_control_names.h"
#include "gui_part_link.h"
#include "gui_server.h"
#include "gui_style.h"
#include "util/a_string_less.h"

namespace GUI {

namespace {

// Maps a property text to the codes DrawText tests: 0 left (also for unknown text), 1 center, 2
// right. The case is ignored, so "CENTER" gives 1.
int32_t horizontalAlign(const std::string& v) {
    if (a_equalsNoCase(v, "center")) return 1;
    if (a_equalsNoCase(v, "right")) return 2;
    return 0;
}

// Same codes for the vertical axis: 0 top (also the fallback), 1 center, 2 bottom.
int32_t verticalAlign(const std::string& v) {
    if (a_equalsNoCase(v, "center")) return 1;
    if (a_equalsNoCase(v, "bottom")) return 2;
    return 0;
}

// The image with the property's text as its name, or null when no server exists.
aImage* imageNamed(const PropertyValue& p) {
    Server* server = Server::getSingletonPtr();
    return server != nullptr ? server->GetImage(p.value) : nullptr;
}

}  // namespace

// ---- ButtonBase ----

ButtonBase::ButtonBase(std::string_view name) : Widget(name) {
    namespace P = ControlProperty;
    // Each property is bound to its member here and converted later, in EndFillProperties, only if
    // the script set it.
    AddProperty(P::TextHorzAlign, &m_pTextHorzAlign);
    AddProperty(P::TextVertAlign, &m_pTextVertAlign);
    AddProperty(P::TextPushOffset, &m_pTextPushOffset);
    AddProperty(P::TextExtent, &m_pTextExtent);
    AddProperty(P::TextColor, &m_pTextColor);
    AddProperty(P::TextNormalColor, &m_pTextNormalColor);
    AddProperty(P::TextDisabledColor, &m_pTextDisabledColor);
    AddProperty(P::TextHoverColor, &m_pTextHoverColor);
    AddProperty(P::TextPushedColor, &m_pTextPushedColor);
    AddProperty(P::LineSpacing, &m_pLineSpacing);
    AddBoolProperty(P::ForceIntXY, &m_pForceIntXY);
}

ButtonBase::~ButtonBase() = default;

void ButtonBase::Initialize() {
    Widget::Initialize();
    // Child text, image and animation parts are made static so a click over them belongs to the
    // button.
    for (Widget* part : GetChildren()) {
        if (part->IsKindOf("StaticText") || part->IsKindOf("StaticImage") || part->IsKindOf("StaticAnim")) {
            part->SetStatic(true);
        }
    }
}

void ButtonBase::EndFillProperties() {
    Widget::EndFillProperties();
    // Unset properties leave the defaults in place: centered text, zero margins and offset, white
    // colours.
    if (m_pTextHorzAlign.set) m_horzAlign = horizontalAlign(m_pTextHorzAlign.value);
    if (m_pTextVertAlign.set) m_vertAlign = verticalAlign(m_pTextVertAlign.value);
    if (m_pTextPushOffset.set) m_pTextPushOffset.AsPoint(m_pushOffset);
    if (m_pTextExtent.set) m_pTextExtent.AsPoint(m_extent);
    // One TextColor property gives all four colours, in the order normal, hover, pushed, disabled.
    // The single-colour properties below run after it, so they override its entries.
    if (m_pTextColor.set) {
        uint32_t c[4];
        m_pTextColor.AsColor4(c);
        SetTextColors(c[0], c[1], c[2], c[3]);
    }
    if (m_pTextNormalColor.set) SetTextNormalColor(m_pTextNormalColor.AsColor());
    if (m_pTextDisabledColor.set) SetTextDisabledColor(m_pTextDisabledColor.AsColor());
    if (m_pTextHoverColor.set) SetTextHoverColor(m_pTextHoverColor.AsColor());
    if (m_pTextPushedColor.set) SetTextPushedColor(m_pTextPushedColor.AsColor());
    if (m_pLineSpacing.set) m_lineSpacing = m_pLineSpacing.AsFloat();
    if (m_pForceIntXY.set) SetForceIntXY(m_pForceIntXY.AsBool());
}

// Each colour is unpacked into four floats, so GetStateTextColor can blend them before packing
// again.
void ButtonBase::SetTextColors(uint32_t normal, uint32_t hover, uint32_t pushed, uint32_t disabled) {
    UnpackColor(normal, m_normalColor);
    UnpackColor(hover, m_hoverColor);
    UnpackColor(pushed, m_pushedColor);
    UnpackColor(disabled, m_disabledColor);
}

void ButtonBase::SetTextNormalColor(uint32_t argb) {
    UnpackColor(argb, m_normalColor);
}

void ButtonBase::SetTextDisabledColor(uint32_t argb) {
    UnpackColor(argb, m_disabledColor);
}

void ButtonBase::SetTextHoverColor(uint32_t argb) {
    UnpackColor(argb, m_hoverColor);
}

void ButtonBase::SetTextPushedColor(uint32_t argb) {
    UnpackColor(argb, m_pushedColor);
}

uint32_t ButtonBase::GetStateTextColor() const {
    // Disabled wins over pushed, and pushed wins over hover. Neither of the first two is blended.
    if (!IsEnabled(false)) return PackColor(m_disabledColor);
    if (m_pushed) return PackColor(m_pushedColor);
    // The hover level blends normal toward hover linearly. With k = 0.5, a channel going from 0.2
    // to 1.0 gives 0.6.
    const float k = GetHoverLevel();
    float c[4];
    for (int i = 0; i < 4; ++i) c[i] = m_normalColor[i] + (m_hoverColor[i] - m_normalColor[i]) * k;
    return PackColor(c);
}

void ButtonBase::OnMouseDown(MouseEventArgs& args) {
    // Only the left button pushes. A press of another button clears the flag.
    m_pushed = args.button == MOUSE_LEFT;
    Widget::OnMouseDown(args);
}

void ButtonBase::OnMouseUp(MouseEventArgs& args) {
    // Any release clears the flag, whichever button went up.
    m_pushed = false;
    Widget::OnMouseUp(args);
}

void ButtonBase::Draw() {
    DrawText(GetScreenRect());
}

void ButtonBase::DrawText(const aRect& area) const {
    const std::u16string& text = GetText();
    aFont* font = GetFont(false);
    if (text.empty() || font == nullptr) return;
    font->setSize(GetFontSize(false));
    font->setAngle(0.0f);
    // The line count is the newline count plus one. "a\nb" gives 2, and a trailing newline adds an
    // empty last line.
    const auto lines = static_cast<float>(std::count(text.begin(), text.end(), u'\n') + 1);
    // Line height is the scaled font height plus the extra spacing; the spacing can be negative to
    // tighten lines.
    const float lineHeight = font->getNativeHeight() * font->getScale() + m_lineSpacing;
    const float ax = area.x, ay = area.y, aw = area.width, ah = area.height;
    // Top alignment uses the vertical margin. Centering ignores the margin: ah = 40 with two lines
    // of 12 gives y = ay + 8.
    float y = ay + m_extent.y;
    if (m_vertAlign == 1) {
        y = ay + (ah - lines * lineHeight) / 2.0f;
    } else if (m_vertAlign == 2) {
        y = ay + ah - m_extent.y - lines * lineHeight;
    }
    // The label fades with its button.
    const uint32_t colour = GetStateTextColor();
    const float alpha = std::clamp(GetAlpha(false), 0.0f, 1.0f);
    // Scales the colour's alpha byte by the clamped widget alpha and rounds. 255 at alpha 0.5
    // gives 128.
    const auto a = static_cast<uint32_t>(static_cast<float>(colour >> 24) * alpha + 0.5f);
    font->setColor((a << 24) | (colour & 0x00FFFFFFu));
    const std::u16string_view all(text);
    std::size_t from = 0;
    for (;;) {
        // Walks the text one line at a time without copying it; each line is measured on its own
        // for alignment.
        const std::size_t to = all.find(u'\n', from);
        const std::u16string_view line = all.substr(from, to == std::u16string_view::npos ? all.npos : to - from);
        const float width = font->getTextSize(line).x;
        // Left alignment keeps the horizontal margin. Right alignment keeps it from the right
        // edge, and centering ignores it.
        float x = ax + m_extent.x;
        if (m_horzAlign == 1) {
            x = ax + (aw - width) / 2.0f;
        } else if (m_horzAlign == 2) {
            x = ax + aw - m_extent.x - width;
        }
        float ly = y;
        // While pushed, every line shifts by the push offset, so the label appears pressed.
        if (m_pushed) {
            x += m_pushOffset.x;
            ly += m_pushOffset.y;
        }
        font->drawText(x, ly, line, m_drawFlags);
        // The last line has no newline after it; y only advances between lines.
        if (to == std::u16string_view::npos) break;
        from = to + 1;
        y += lineHeight;
    }
}

// ---- ImageButton ----

ImageButton::ImageButton(std::string_view name) : ButtonBase(name) {
    namespace P = ControlProperty;
    AddProperty(P::Image, &m_pImage);
    AddProperty(P::ImageRect, &m_pImageRect);
    AddProperty(P::Layout, &m_pLayout);
    AddProperty(P::GlyphCount, &m_pGlyphCount);
    AddProperty(P::NormalImage, &m_pNormalImage);
    AddProperty(P::DisabledImage, &m_pDisabledImage);
    AddProperty(P::HoverImage, &m_pHoverImage);
    AddProperty(P::PushedImage, &m_pPushedImage);
    AddProperty(P::NormalRect, &m_pNormalRect);
    AddProperty(P::DisabledRect, &m_pDisabledRect);
    AddProperty(P::HoverRect, &m_pHoverRect);
    AddProperty(P::PushedRect, &m_pPushedRect);
    AddProperty(P::RotAngle, &m_pRotAngle);
    AddProperty(P::RotCenter, &m_pRotCenter);
    AddProperty(P::TransparentAlpha, &m_pTransparentAlpha);
}

ImageButton::~ImageButton() = default;

void ImageButton::EndFillProperties() {
    ButtonBase::EndFillProperties();
    // A glyph strip is cut up only when Image is set; the single-state properties below may then
    // replace entries.
    if (m_pImage.set) {
        const aImage* image = imageNamed(m_pImage);
        aRect strip;
        // Without ImageRect the whole image is the strip. With neither an image nor a rectangle
        // the strip keeps aRect's default.
        if (m_pImageRect.set) {
            strip = m_pImageRect.AsRect();
        } else if (image != nullptr) {
            strip.Set(0, 0, static_cast<uint16_t>(image->GetWidth()), static_cast<uint16_t>(image->GetHeight()));
        }
        bool horizontal = false;
        if (m_pLayout.set) {
            if (a_equalsNoCase(m_pLayout.value, "horizontal")) {
                horizontal = true;
            } else if (!a_equalsNoCase(m_pLayout.value, "vertical")) {
                log_printf("ImageButton::EndFillProperties - invalid layout type '%s'", m_pLayout.value.c_str());
            }
        }
        // A count of 0 or less gives no glyphs (and divides nothing).
        const int32_t count = m_pGlyphCount.set ? m_pGlyphCount.AsInt() : 4;
        // The strip is split evenly into count glyphs along the layout axis. Example: a horizontal
        // strip 100 wide with count 4 gives glyphs 25 wide at x offsets 0, 25, 50, 75.
        if (count > 0) {
            const int gw = horizontal ? strip.width / count : strip.width;
            const int gh = horizontal ? strip.height : strip.height / count;
            // The strip order is normal, pushed, hover, disabled, which differs from the State
            // enum order. In the example above, the glyph at offset 50 becomes HOVER.
            static constexpr State order[4] = {NORMAL, PUSHED, HOVER, DISABLED};
            // Only the first four glyphs are used; with fewer, the later states keep what they
            // had.
            for (int k = 0; k < std::min(count, 4); ++k) {
                aRect glyph;
                glyph.Set(static_cast<int16_t>(strip.x + (horizontal ? k * gw : 0)),
                          static_cast<int16_t>(strip.y + (horizontal ? 0 : k * gh)), static_cast<uint16_t>(gw),
                          static_cast<uint16_t>(gh));
                SetImageAndRect(image, &glyph, &m_images[order[k]], &m_rects[order[k]]);
            }
        }
    }
    // Per-state images run after the strip, so each one set replaces that state's glyph. An unset
    // rectangle passes null, and the whole image is used.
    const struct {
        State state;
        const PropertyValue& image;
        const PropertyValue& rect;
    } single[] = {{NORMAL, m_pNormalImage, m_pNormalRect},
                  {DISABLED, m_pDisabledImage, m_pDisabledRect},
                  {HOVER, m_pHoverImage, m_pHoverRect},
                  {PUSHED, m_pPushedImage, m_pPushedRect}};
    for (const auto& s : single) {
        if (!s.image.set) continue;
        const aRect rect = s.rect.AsRect();
        SetImageAndRect(imageNamed(s.image), s.rect.set ? &rect : nullptr, &m_images[s.state], &m_rects[s.state]);
    }
    // A zero width or height is taken from the normal state's rectangle, so a button can size
    // itself to its image.
    if (GetWidth() == 0 || GetHeight() == 0) {
        aRect area = GetAreaRect();
        if (area.width == 0) area.width = m_rects[NORMAL].width;
        if (area.height == 0) area.height = m_rects[NORMAL].height;
        SetAreaRect(area);
    }
    if (m_pRotAngle.set) m_angle = m_pRotAngle.AsFloat();
    if (m_pRotCenter.set) {
        m_pRotCenter.AsPoint(m_center);
        m_hasCenter = true;
    }
    if (m_pTransparentAlpha.set) m_transparentAlpha = m_pTransparentAlpha.AsInt();
}

void ImageButton::SetStateImage(State state, const aImage* image, const aRect* source) {
    if (state < 0 || state >= STATE_COUNT) return;
    SetImageAndRect(image, source, &m_images[state], &m_rects[state]);
}

void ImageButton::DrawImages(const aRect& target) const {
    const float alpha = GetAlpha(false);
    // RotAngle is given in degrees and converted to radians for drawing.
    const float angle = m_angle * 3.1415927f / 180.0f;
    const aVector2* center = m_hasCenter ? &m_center : nullptr;
    auto draw = [&](State s, float a) { DrawImageRect(m_images[s].get(), m_rects[s], target, WhiteColor(a), angle, center); };
    // Disabled and pushed take over only when their own image exists; otherwise drawing falls
    // through to the later cases.
    if (!IsEnabled(false) && m_images[DISABLED] != nullptr) {
        draw(DISABLED, alpha);
    } else if (IsPushed() && m_images[PUSHED] != nullptr) {
        draw(PUSHED, alpha);
    } else if (GetFadeInTime() != 0.0f || GetFadeOutTime() != 0.0f) {
        draw(NORMAL, alpha);
        draw(HOVER, alpha * GetHoverLevel());
    } else if (GetHoverLevel() == 1.0f && m_images[HOVER] != nullptr) {
        draw(HOVER, alpha);
    } else {
        draw(NORMAL, alpha);
    }
}

void ImageButton::Draw() {
    const aRect r = GetScreenRect();
    DrawImages(r);
    DrawText(r);
}

bool ImageButton::IsTransparentAt(int x, int y) const {
    // Only the low byte of TransparentAlpha is used. A threshold of 0 turns the pixel test off.
    const uint32_t threshold = static_cast<uint32_t>(m_transparentAlpha) & 0xFFu;
    const aImage* image = m_images[NORMAL].get();
    // A rotated button or one without a normal image is hit-tested as solid.
    if (threshold == 0 || m_angle != 0.0f || image == nullptr) return false;
    // The widget point mapped through the normal glyph's rectangle onto the image.
    const int w = GetWidth(), h = GetHeight();
    // A point outside the widget, or a widget with no area, counts as transparent.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x >= w || y >= h) return true;
    const aRect& src = m_rects[NORMAL];
    // Scales the widget point into the normal glyph's source rectangle. With w = 50, src.width =
    // 100 and x = 10, ix = src.x + 20.
    const int64_t ix = src.x + static_cast<int64_t>(x) * src.width / w;
    const int64_t iy = src.y + static_cast<int64_t>(y) * src.height / h;
    if (ix < 0 || iy < 0 || ix >= image->GetWidth() || iy >= image->GetHeight()) return true;
    // The pixel's alpha byte is scaled by the widget alpha before it is compared with the
    // threshold.
    const auto a = static_cast<float>(image->GetPixel(static_cast<int>(ix), static_cast<int>(iy)) >> 24);
    float v = GetAlpha(false) * a;
    v = v > 0.0f ? std::min(v, 65535.0f) : 0.0f;
    return (static_cast<uint32_t>(v) & 0xFFu) < threshold;
}

// ---- StyleButton ----

StyleButton::StyleButton(std::string_view name) : ButtonBase(name) {
    namespace P = ControlProperty;
    AddProperty(P::NormalStyle, &m_pNormalStyle);
    AddProperty(P::DisabledStyle, &m_pDisabledStyle);
    AddProperty(P::HoverStyle, &m_pHoverStyle);
    AddProperty(P::PushedStyle, &m_pPushedStyle);
}

StyleButton::~StyleButton() = default;

void StyleButton::EndFillProperties() {
    ButtonBase::EndFillProperties();
    Server* server = Server::getSingletonPtr();
    // Missing server or unknown name gives a null style; Draw skips null styles.
    auto style = [server](const PropertyValue& p) { return server != nullptr ? server->GetStyle(p.value) : nullptr; };
    if (m_pNormalStyle.set) m_normal = style(m_pNormalStyle);
    if (m_pDisabledStyle.set) m_disabled = style(m_pDisabledStyle);
    if (m_pHoverStyle.set) m_hover = style(m_pHoverStyle);
    if (m_pPushedStyle.set) m_pushedStyle = style(m_pPushedStyle);
}

void StyleButton::Draw() {
    const aRect r = GetScreenRect();
    const float alpha = GetAlpha(false);
    auto draw = [&](const Style* s, float a) {
        if (s != nullptr) s->Draw(r.x, r.y, r.width, r.height, WhiteColor(a));
    };
    // Same choice as ImageButton::DrawImages, but a null style in the fade or final case draws
    // nothing instead of failing.
    if (!IsEnabled(false) && m_disabled != nullptr) {
        draw(m_disabled, alpha);
    } else if (IsPushed() && m_pushedStyle != nullptr) {
        draw(m_pushedStyle, alpha);
    } else if (GetFadeInTime() != 0.0f || GetFadeOutTime() != 0.0f) {
        draw(m_normal, alpha);
        draw(m_hover, alpha * GetHoverLevel());
    } else if (GetHoverLevel() == 1.0f && m_hover != nullptr) {
        draw(m_hover, alpha);
    } else {
        draw(m_normal, alpha);
    }
    DrawText(r);
}

}  // namespace GUI
