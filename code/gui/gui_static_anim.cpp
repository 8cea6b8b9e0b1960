/*
 * Plays a frame animation cut from a script-named image, with a second animation for the disabled
 * state. The constructor registers the script properties, and EndFillProperties converts them
 * once, building both animations with the same cell size, frame count, flags, frame time and start
 * frame, then starting them. UpdateSelf advances both on every update. Draw shows one of them
 * according to the enabled state. A widget left without a width or height takes the normal
 * animation's frame size.
 */
#include "gui_static_anim.h"

#include <cmath>
#include <sstream>

#include "gui_color.h"
#include "gui_server.h"
#include "gui_style.h"
#include "util/a_log.h"
#include "util/a_random.h"
#include "util/a_string_less.h"

namespace GUI {

namespace {

// A cell length in whole pixels. Only lengths an image could have are taken (0 < length < 32768);
// anything else, not-a-number included, is refused as 0, which leaves the animation without frames.
int cellPixels(float value) {
    // The value is truncated toward zero, so 31.7 gives 31, while 0.5 or 40000 gives 0.
    // Not-a-number fails both comparisons and also gives 0.
    return value >= 1.0f && value < 32768.0f ? static_cast<int>(value) : 0;
}

}  // namespace

StaticAnim::StaticAnim(std::string_view name) : Widget(name) {
    namespace P = PropertyName;
    AddProperty(P::AnimType, &m_pAnimType);
    AddProperty(P::NumFrames, &m_pNumFrames);
    AddProperty(P::FrameSize, &m_pFrameSize);
    AddProperty(P::FPS, &m_pFPS);
    AddProperty(P::StartFrame, &m_pStartFrame);
    AddProperty(P::NormalImage, &m_pNormalImage);
    AddProperty(P::NormalRect, &m_pNormalRect);
    AddProperty(P::DisabledImage, &m_pDisabledImage);
    AddProperty(P::DisabledRect, &m_pDisabledRect);
    AddProperty(P::Color, &m_pColor);
    AddProperty(P::RotAngle, &m_pRotAngle);
    AddProperty(P::RotCenter, &m_pRotCenter);
}

StaticAnim::~StaticAnim() = default;

void StaticAnim::SetColor(uint32_t argb) {
    UnpackColor(argb, m_color);
}

void StaticAnim::EndFillProperties() {
    Widget::EndFillProperties();

    // The animation loops unless a word turns looping off. At most three words are read,
    // case-insensitively, and unknown words are skipped, so "noloop pingpong" gives PING_PONG
    // without LOOP.
    uint32_t flags = aAnim::LOOP;
    {
        std::istringstream words(m_pAnimType.value);
        std::string word;
        for (int n = 0; n < 3 && words >> word; ++n) {
            if (a_equalsNoCase(word, "noloop")) flags &= ~static_cast<uint32_t>(aAnim::LOOP);
            else if (a_equalsNoCase(word, "back")) flags |= aAnim::BACKWARD;
            else if (a_equalsNoCase(word, "pingpong")) flags |= aAnim::PING_PONG;
        }
    }
    const float fps = m_pFPS.set ? m_pFPS.AsFloat() : 40.0f;
    // A count below one would leave no frame to start on (and nothing to divide by).
    const int32_t count = std::max(m_pNumFrames.set ? m_pNumFrames.AsInt() : 1, 1);
    // Without a StartFrame property, each animation starts on a_rand() modulo the frame count.
    // When StartFrame is given, its value replaces that.
    int32_t start = a_rand() % count;
    if (m_pStartFrame.set) start = m_pStartFrame.AsInt();
    // Without a FrameSize property, each cell is one pixel square.
    aVector2 frameSize{1.0f, 1.0f};
    if (m_pFrameSize.set) m_pFrameSize.AsPoint(frameSize);
    const int cellWidth = cellPixels(frameSize.x), cellHeight = cellPixels(frameSize.y);
    if (cellWidth == 0 || cellHeight == 0) {
        log_printf("StaticAnim::EndFillProperties - frame size '%s' of '%s' out of range, no frames",
                   m_pFrameSize.value.c_str(), GetName().c_str());
    }

    Server* server = Server::getSingletonPtr();
    // Only the image and its optional source rectangle differ between the two animations. An unset
    // image property leaves that animation with no frames.
    auto fill = [&](aAnim& anim, const PropertyValue& image, const PropertyValue& rect) {
        if (!image.set) return;
        aImage* picture = server != nullptr ? server->GetImage(image.value) : nullptr;
        aRect area;
        if (rect.set) rect.AsRect(area);
        anim.addFramesFromImage(picture, rect.set ? &area : nullptr, cellWidth, cellHeight, count);
        anim.setInitialFlags(flags);
        // A rate of 40 gives 0.025 seconds per frame. A zero, negative or infinite rate leaves the
        // animation's own frame time unchanged.
        if (fps > 0.0f && std::isfinite(fps)) anim.setFrameTime(1.0f / fps);
        anim.setFrame(start);
        anim.play();
    };
    fill(m_normal, m_pNormalImage, m_pNormalRect);
    fill(m_disabled, m_pDisabledImage, m_pDisabledRect);

    if (m_pColor.set) SetColor(m_pColor.AsColor());
    if (m_pRotAngle.set) m_angle = m_pRotAngle.AsFloat();
    if (m_pRotCenter.set) {
        m_pRotCenter.AsPoint(m_center);
        m_hasCenter = true;
    }
    // A size left at zero takes the normal frame's size, so a 32x32 cell gives a 32x32 widget.
    if (GetWidth() == 0) SetWidth(static_cast<int16_t>(m_normal.getFrameWidth()));
    if (GetHeight() == 0) SetHeight(static_cast<int16_t>(m_normal.getFrameHeight()));
}

void StaticAnim::UpdateSelf(float seconds) {
    Widget::UpdateSelf(seconds);
    m_normal.update(seconds);
    m_disabled.update(seconds);
}

void StaticAnim::Draw() {
    const aRect target = GetScreenRect();
    // Converts degrees to radians, so 90 gives about 1.5708.
    const float angle = m_angle * 3.14159265358979f / 180.0f;
    const aVector2* center = m_hasCenter ? &m_center : nullptr;
    const float alpha = GetAlpha(false);
    // When the widget is disabled but the disabled animation has no frames, the normal animation
    // is drawn with its usual tint.
    if (!IsEnabled(false) && m_disabled.getFrameCount() > 0) {
        DrawImageStretched(&m_disabled, target, WhiteColor(alpha), angle, center);
    } else if (m_normal.getFrameCount() > 0) {
        // The tint's own alpha is not used: the widget's alpha fades the animation.
        DrawImageStretched(&m_normal, target, PackColor(m_color, alpha), angle, center);
    }
}

}  // namespace GUI
