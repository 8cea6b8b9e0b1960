/*
 * Builds and draws the credits elements from a script's property map. Images, plain texts and
 * drifting texts share the base's colour and angle setup. Init returns false when the picture or
 * font cannot be found. Texts measure and draw through a shared font whose size is set before each
 * call. A floating text draws a faded copy of itself at an offset that moves with each update.
 */
#include "Credits/UCElements.h"

#include <algorithm>
#include <cmath>

#include "Credits/UCParse.h"
#include "Credits/UCTrajectory.h"
#include "a_resmanager.h"
#include "gfx/a_font.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"

namespace UC {

namespace {

// Null when the key is absent, so callers can choose their own default.
const std::string* find(const PropertyMap& properties, const char* key) {
    const auto it = properties.find(key);
    return it == properties.end() ? nullptr : &it->second;
}

// A present key is always parsed, even when its text is empty; only an absent key gives the
// default.
float floatOr(const PropertyMap& properties, const char* key, float def) {
    const std::string* value = find(properties, key);
    return value != nullptr ? ParseFloat(*value) : def;
}

}  // namespace

// Without "Color" the element is opaque white. The drawn colour and angle start equal to the
// scripted ones until a trajectory changes them.
void ElementBase::InitCommon(const PropertyMap& properties) {
    const std::string* colour = find(properties, "Color");
    m_colour = colour != nullptr ? ParseColour(*colour) : 0xFFFFFFFFu;
    m_drawnColour = m_colour;
    m_angle = floatOr(properties, "Angle", 0.0f);
    m_drawnAngle = m_angle;
}

// ---- ElementImage ----

bool ElementImage::Init(const std::string& value, const PropertyMap& properties) {
    InitCommon(properties);
    // Without "ImageSize" the picture is drawn unscaled.
    m_scaleX = m_scaleY = 1.0f;
    if (const std::string* size = find(properties, "ImageSize")) {
        float scale[2] = {1.0f, 1.0f};
        ParseFloats(*size, scale, 2);
        m_scaleX = scale[0];
        m_scaleY = scale[1];
    }
    const std::string* group = find(properties, "ImageGroup");
    // The image manager logs a picture it does not hold.
    m_picture = m_images != nullptr ? m_images->GetImage(value.c_str(), group != nullptr ? group->c_str() : "")
                                    : nullptr;
    // Returns false when there is no image manager or the named picture is missing.
    if (m_picture == nullptr) {
        log_printf("UC: image '%s' dropped", value.c_str());
        return false;
    }
    return true;
}

// The reported size is the picture's own; the drawing scale is not counted in it.
float ElementImage::GetWidth() const {
    return m_picture != nullptr ? static_cast<float>(m_picture->GetWidth()) : 0.0f;
}

float ElementImage::GetHeight() const {
    return m_picture != nullptr ? static_cast<float>(m_picture->GetHeight()) : 0.0f;
}

void ElementImage::Render() const {
    if (m_picture == nullptr) return;
    const aVector2 scale{m_scaleX, m_scaleY};
    m_picture->DrawWhole(aVector2{m_x, m_y}, m_drawnColour, &scale, m_drawnAngle);
}

// ---- ElementText ----

bool ElementText::Init(const std::string& value, const PropertyMap& properties) {
    // A text element fails without a font that the fonts map holds under the "Font" name.
    InitCommon(properties);
    m_fontSize = floatOr(properties, "FontSize", 1.0f);
    const std::string* name = find(properties, "Font");
    m_font = nullptr;
    if (name != nullptr && m_fonts != nullptr) {
        const auto it = m_fonts->find(*name);
        if (it != m_fonts->end()) m_font = it->second.get();
    }
    if (m_font == nullptr) {
        log_printf("UC: text '%s' has no font '%s', dropped", value.c_str(), name != nullptr ? name->c_str() : "");
        return false;
    }
    // A text still succeeds without the locale server, but it is then empty and measures as such.
    const CResManager* hub = CResManager::getSingletonPtr();
    const aLocaleServer* locale = hub != nullptr ? hub->GetLocaleServer() : nullptr;
    if (locale != nullptr) {
        // The element's value is a key into the localised strings, not the shown text itself.
        m_text = locale->getString(value.c_str());
    } else {
        log_printf("UC: no texts for '%s'", value.c_str());
        m_text.clear();
    }
    return true;
}

// The font is shared by name, so its size is set again before each measurement.
void ElementText::Measure(float& width, float& height) const {
    m_font->setSize(m_fontSize);
    const aVector2 size = m_font->getTextSize(m_text);
    width = size.x;
    height = size.y;
}

void ElementText::GetSize(float& width, float& height) const {
    Measure(width, height);
}

float ElementText::GetWidth() const {
    float w = 0.0f, h = 0.0f;
    Measure(w, h);
    return w;
}

float ElementText::GetHeight() const {
    float w = 0.0f, h = 0.0f;
    Measure(w, h);
    return h;
}

// Size and colour are set on each draw for the same reason as in Measure.
void ElementText::Draw(float x, float y, uint32_t argb) const {
    m_font->setSize(m_fontSize);
    m_font->setColor(argb);
    m_font->drawText(x, y, m_text);
}

void ElementText::Render() const {
    Draw(m_x, m_y, m_drawnColour);
}

// ---- ElementFloatText ----

bool ElementFloatText::Init(const std::string& value, const PropertyMap& properties) {
    // Defaults when the script leaves them out: offset 50 by 20, horizontal drift speed 10, no
    // vertical drift, and a ghost at 0.3 of the alpha.
    if (!ElementText::Init(value, properties)) return false;
    m_dx0 = floatOr(properties, "FT_DX", 50.0f);
    m_dy0 = floatOr(properties, "FT_DY", 20.0f);
    m_speedX = floatOr(properties, "FT_SpeedHor", 10.0f);
    m_speedY = floatOr(properties, "FT_SpeedVert", 0.0f);
    m_ghostAlpha = floatOr(properties, "FT_Alpha", 0.3f);
    // The drift starts at the initial offsets, and Block::Start puts it back there through Reset.
    Reset();
    return true;
}

// The bounds grow by the drift's size in each direction, so the block's layout makes room for the
// ghost copy.
void ElementFloatText::GetSize(float& width, float& height) const {
    Measure(width, height);
    width += std::fabs(m_dx);
    height += std::fabs(m_dy);
}

float ElementFloatText::GetWidth() const {
    return ElementText::GetWidth() + std::fabs(m_dx);
}

float ElementFloatText::GetHeight() const {
    return ElementText::GetHeight() + std::fabs(m_dy);
}

void ElementFloatText::Update(float dt) {
    // The drift stays within the script's limits however long the scene runs.
    m_dx = std::clamp(m_dx + m_speedX * dt, -VALUE_LIMIT, VALUE_LIMIT);
    m_dy = std::clamp(m_dy + m_speedY * dt, -VALUE_LIMIT, VALUE_LIMIT);
}

// Returns the drift to the scripted offsets "FT_DX" and "FT_DY".
void ElementFloatText::Reset() {
    m_dx = m_dx0;
    m_dy = m_dy0;
}

void ElementFloatText::Render() const {
    // The faded ghost is drawn first at the drifted offset, and the full text is drawn over it at
    // the element's own position.
    Draw(m_x + m_dx, m_y + m_dy, ScaleAlpha(m_drawnColour, m_ghostAlpha));
    Draw(m_x, m_y, m_drawnColour);
}

}  // namespace UC
