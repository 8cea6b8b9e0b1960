/*
 * Turns a cursor's script properties into looping frames and a hot spot, and keeps the input
 * server in step with them. Show and SetHotSpot record state and call HandOver. HandOver is the
 * one place that tells the input server to draw the frames, the system arrow or nothing.
 * EndFillProperties reaches the input server only through SetHotSpot.
 */
#include "gui_mouse_cursor.h"

#include "a_application.h"
#include "a_input_server.h"
#include "gui_server.h"
#include "platform/pf_input.h"

namespace GUI {

namespace {
// A pixel count read as a float; values no image could have become 0.
int32_t wholePixels(float value) {
    // Comparisons with NaN are false, so NaN and infinities also give 0; inside the range the
    // value is truncated toward zero, so 12.9 becomes 12.
    return value > -1.0e6f && value < 1.0e6f ? static_cast<int32_t>(value) : 0;
}
}  // namespace

MouseCursor::MouseCursor() {
    namespace P = PropertyName;
    AddProperty(P::Image, &m_pImage);
    AddProperty(P::ImageRect, &m_pImageRect);
    AddProperty(P::NumFrames, &m_pNumFrames);
    AddProperty(P::FrameSize, &m_pFrameSize);
    AddProperty(P::FPS, &m_pFPS);
    AddProperty(P::HotSpot, &m_pHotSpot);
}

MouseCursor::~MouseCursor() {
    // The input server must not keep frames that are going away.
    if (m_shown) Show(false);
}

int MouseCursor::GetFrameCount() const {
    return m_frames.getFrameCount();
}

void MouseCursor::EndFillProperties() {
    PropertySet::EndFillProperties();
    if (m_pImage.set) {
        Server* server = Server::getSingletonPtr();
        const aImage* image = server != nullptr ? server->GetImage(m_pImage.value) : nullptr;
        aRect rect;
        if (m_pImageRect.set) m_pImageRect.AsRect(rect);
        const int count = m_pNumFrames.set ? m_pNumFrames.AsInt() : 1;
        aVector2 size{1.0f, 1.0f};
        if (m_pFrameSize.set) m_pFrameSize.AsPoint(size);
        float fps = m_pFPS.set ? m_pFPS.AsFloat() : DEFAULT_FPS;
        // No frame rate, or a negative one, keeps the default.
        if (!(fps > 0.0f)) fps = DEFAULT_FPS;
        if (image != nullptr) {
            m_frames.addFramesFromImage(image, m_pImageRect.set ? &rect : nullptr, wholePixels(size.x),
                                        wholePixels(size.y), count);
        } else {
            m_frames.clearFrames();
        }
        // With the default rate each frame lasts 1/40 = 0.025 seconds.
        m_frames.setFrameTime(1.0f / fps);
        m_frames.setInitialFlags(aAnim::LOOP);
        m_frames.play();
    }
    if (m_pHotSpot.set) {
        // Starting from the current hot spot lets AsPoint keep a coordinate the text omits: "5" on
        // a spot at (3, 7) gives (5, 7).
        aVector2 spot{static_cast<float>(m_hotX), static_cast<float>(m_hotY)};
        m_pHotSpot.AsPoint(spot);
        SetHotSpot(wholePixels(spot.x), wholePixels(spot.y));
    }
}

void MouseCursor::HandOver() {
    aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    if (input == nullptr) return;
    if (!m_shown) {
        input->setCursorImage(nullptr, 0, 0);
        return;
    }
    // An image name that found no image leaves no frames, so the system arrow shows.
    if (m_frames.getFrameCount() > 0) {
        input->setCursorImage(&m_frames, m_hotX, m_hotY);
        return;
    }
    input->setSystemCursor(platform::CURSOR_ARROW);
}

void MouseCursor::Show(bool show) {
    m_shown = show;
    HandOver();
}

void MouseCursor::SetHotSpot(int32_t x, int32_t y) {
    m_hotX = x;
    m_hotY = y;
    if (m_shown) HandOver();
}

}  // namespace GUI
