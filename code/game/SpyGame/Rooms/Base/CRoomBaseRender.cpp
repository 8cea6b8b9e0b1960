// Drawing a room, and moving, scaling and fading it on the screen.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Rooms/Base/CRoomBase.h"
#include "a_application.h"
#include "a_input_server.h"
#include "cConvert.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"

namespace {

constexpr float kMinScale = 0.01f;
constexpr float kMinRingRadius = 60.0f;

// A factor at or below the smallest scale (NaN included) becomes the smallest scale.
float clampScale(float factor) { return factor > kMinScale ? factor : kMinScale; }

// The zoom factor of a pick animation at its timer: up to 1.25, down to 0.75, then up to 2.
float pulseFactor(float t) {
    if (t <= 1.25f) return t;
    if (t > 1.75f) return t - 1.0f;
    return 1.75f - t + 0.75f;
}

// White with the opacity of a ring at its age: fades in over 0.4 s and out over the last 0.4 s of 4.
uint32_t ringColour(float seconds) {
    float opacity = 1.0f;
    if (seconds >= 3.6f) {
        opacity = (4.0f - seconds) / 0.4f;
    } else if (seconds < 0.4f) {
        opacity = seconds / 0.4f;
    }
    if (opacity >= 1.0f) return 0xFFFFFFFFu;
    if (!(opacity > 0.0f)) return 0x00FFFFFFu;
    return (static_cast<uint32_t>(opacity * 255.0f + 0.5f) << 24) | 0x00FFFFFFu;
}

}  // namespace

aVector2 CRoomBase::UnscaledSize() const {
    if (m_hasBackground) {
        return aVector2{static_cast<float>(m_background.GetWidth()), static_cast<float>(m_background.GetHeight())};
    }
    // A room without a background covers the back buffer, as loading made its view.
    const aGraphServer* gs = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    return gs != nullptr ? aVector2{static_cast<float>(gs->getWidth()), static_cast<float>(gs->getHeight())}
                         : aVector2{1024.0f, 768.0f};
}

uint16_t CRoomBase::GetWidth() const { return c_truncSat<uint16_t>(UnscaledSize().x * m_scale.x + 0.5f); }

uint16_t CRoomBase::GetHeight() const { return c_truncSat<uint16_t>(UnscaledSize().y * m_scale.y + 0.5f); }

void CRoomBase::SetPos(const aVector2& pos, const aRect* view) {
    const aVector2 delta{pos.x - m_pos.x, pos.y - m_pos.y};
    m_pos = pos;
    for (std::size_t i = 0; i < m_items.GetItemCount(); ++i) {
        CSpyItem* item = m_items.GetItemAt(i);
        if (item->IsInInventory()) continue;
        const aVector2 p = item->GetPos();
        item->SetPos(aVector2{p.x + delta.x, p.y + delta.y}, false);
    }
    if (view != nullptr) {
        m_view = *view;
    } else {
        m_view.Set(c_truncSat<int16_t>(pos.x), c_truncSat<int16_t>(pos.y), GetWidth(), GetHeight());
    }
}

void CRoomBase::SetScale(const aVector2& scale, bool keepCentre) {
    const aVector2 next{clampScale(scale.x), clampScale(scale.y)};
    const aVector2 old = m_scale;
    const aVector2 oldPos = m_pos;
    if (keepCentre) {
        const aVector2 size = UnscaledSize();
        const float w = size.x;
        const float h = size.y;
        m_pos.x += (w * old.x - next.x * w) * 0.5f;
        m_pos.y += (h * old.y - next.y * h) * 0.5f;
    }
    for (std::size_t i = 0; i < m_items.GetItemCount(); ++i) {
        CSpyItem* item = m_items.GetItemAt(i);
        const aVector2 zoom = item->GetZoom();
        item->SetZoom(aVector2{zoom.x + (next.x - old.x), zoom.y + (next.y - old.y)}, false, false);
        if (item->IsInInventory()) continue;
        const aVector2 p = item->GetPos();
        item->SetPos(aVector2{m_pos.x + (p.x - oldPos.x) / old.x * next.x, m_pos.y + (p.y - oldPos.y) / old.y * next.y},
                     false);
    }
    m_scale = next;
}

void CRoomBase::SetAlpha(float alpha) { m_alpha = alpha; }

void CRoomBase::RenderItems() { RenderItemsExcept(nullptr); }

void CRoomBase::RenderItemsExcept(const CSpyItem* drawnLater) {
    // Items playing their pick animation (and their shadows) are drawn on top by Render.
    m_renderExcept.clear();
    if (drawnLater != nullptr) m_renderExcept.push_back(drawnLater);
    for (const PendingPick& pick : m_pendingPicks) {
        m_renderExcept.push_back(pick.item);
        if (pick.item != nullptr && pick.item->GetShadowItem() != nullptr) {
            m_renderExcept.push_back(pick.item->GetShadowItem());
        }
    }
    m_items.RenderExcept(m_alpha, m_renderExcept);
}

void CRoomBase::RenderHintRing(const aImage& star, const CSpyItem& item, float seconds) const {
    const aVector2 offset = item.GetCenterOffset();
    const float a = static_cast<float>(item.GetRoundedWidth()) - offset.x;
    const float b = static_cast<float>(item.GetRoundedHeight()) - offset.y;
    const float ra = std::min(a, offset.x);
    const float rb = std::min(b, offset.y);
    const float radius = std::max(std::sqrt(ra * ra + rb * rb), kMinRingRadius);
    const aVector2 pos = item.GetPos();
    const float cx = pos.x + offset.x - static_cast<float>(star.GetWidth() / 2);
    const float cy = pos.y + offset.y - static_cast<float>(star.GetHeight() / 2);
    const uint32_t colour = ringColour(seconds);
    // Nine stars up to the smallest radius, one more for every ten pixels beyond it.
    const int count = std::max(1, c_truncSat<int>((radius - kMinRingRadius) * 0.1f + 9.0f));
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        const float angle = seconds + static_cast<float>(i) * step;
        DrawImagePart(star, cx + std::cos(angle) * radius, cy + std::sin(angle) * radius, colour, nullptr,
                      std::numbers::pi_v<float> - angle, nullptr);
    }
}

void CRoomBase::Render() {
    if (!IsActive() && m_state != ROOM_IDLE) return;
    aGraphServer* gs = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    if (gs == nullptr) return;
    const int screenW = gs->getWidth();
    const int screenH = gs->getHeight();

    // The system cursor: always outside the window, else as the room wants it in and out of its view.
    // A room drawn beneath the player's leaves it to that one; the pointer moves only on a switch.
    aInputServer* input = m_drawnBeneath ? nullptr : g_application->getInputServer();
    if (input != nullptr) {
        int mx = 0;
        int my = 0;
        input->getMousePos(mx, my);
        bool show = true;
        if (mx >= 0 && my >= 0 && mx < screenW && my < screenH) {
            show = m_view.Contains(static_cast<int16_t>(mx), static_cast<int16_t>(my)) ? m_systemCursorInView
                                                                                       : m_systemCursorOutside;
        }
        if (show != input->isNonExclusive()) {
            input->initMouse(show, false);
            input->setMousePos(mx, my);
        }
    }

    aRect screen;
    screen.Set(0, 0, c_truncSat<uint16_t>(static_cast<double>(screenW)), c_truncSat<uint16_t>(static_cast<double>(screenH)));
    gs->setViewport(screen.Intersect(m_view));

    if (m_hasBackground) {
        m_background.SetEffect(aImage::EFFECT_NONE, nullptr);
        DrawImagePart(m_background, m_pos.x, m_pos.y, MakeColor(m_alpha, 1.0f, 1.0f, 1.0f), &m_scale, 0.0f, nullptr);
    }

    RenderItems();

    // Picks pulse on top; each item's zoom and position are put back after its draw.
    for (const PendingPick& pick : m_pendingPicks) {
        CSpyItem* item = pick.item;
        if (item == nullptr) continue;
        const float e = pulseFactor(pick.timer);
        const aVector2 zoom = item->GetZoom();
        const aVector2 pos = item->GetPos();
        item->SetZoom(aVector2{zoom.x * e, zoom.y * e}, true, false);
        item->RenderAsVisible(false);
        item->SetZoom(zoom, false, false);
        item->SetPos(pos, false);
    }

    if (!m_activeHints.empty()) {
        aImageManager* images = Images();
        const aImage* star = images != nullptr && images->HasImage("star") ? images->GetImage("star") : nullptr;
        if (star != nullptr && star->GetWidth() > 0) {
            for (const auto& [item, seconds] : m_activeHints) {
                if (item != nullptr) RenderHintRing(*star, *item, seconds);
            }
        } else if (!m_starMissingLogged) {
            m_starMissingLogged = true;
            log_printf("CRoomBase::Render(). Room '%s', no \"star\" image: hint rings are not drawn", m_name.c_str());
        }
    }

    if (!m_badClickSigns.empty()) {
        if (m_badClickImage.GetWidth() > 0) {
            for (const BadClickSign& sign : m_badClickSigns) {
                const uint32_t colour = (static_cast<uint32_t>(c_colorByte(sign.life * 255.0f)) << 24) | 0x00FFFFFFu;
                DrawImagePart(m_badClickImage, sign.x, sign.y, colour, nullptr, 0.0f, nullptr);
            }
        } else if (!m_badClickImageMissingLogged) {
            m_badClickImageMissingLogged = true;
            log_printf("CRoomBase::Render(). Room '%s', no \"bad_use_item\" image: bad-click signs are not drawn",
                       m_name.c_str());
        }
    }

    gs->setViewport(screen);
}

void CRoomBase::RenderCursorItem() {
    if (!IsActive() || m_cursorItem == nullptr) return;
    bool inView = false;
    if (aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr) {
        int mx = 0;
        int my = 0;
        input->getMousePos(mx, my);
        inView = mx >= INT16_MIN && mx <= INT16_MAX && my >= INT16_MIN && my <= INT16_MAX &&
                 m_view.Contains(static_cast<int16_t>(mx), static_cast<int16_t>(my));
    }
    // The cursor image stands for the item inside the view, without its shadow; elsewhere (over the
    // panel) the item follows the mouse as its inventory icon.
    if (m_cursorImage != nullptr && inView) {
        m_cursorImage->RenderAsVisible(false);
    } else {
        m_cursorItem->RenderIcon();
    }
}
