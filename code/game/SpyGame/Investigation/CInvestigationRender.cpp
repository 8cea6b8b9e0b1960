// Drawing the investigation: the room stack, the GUI and what the state puts on top.

#include <algorithm>

#include "Shell/CGameIni.h"
#include "CInvestigation.h"
#include "Dialogs/CInGameInterface.h"
#include "Rooms/Base/CRoomBase.h"
#include "a_application.h"
#include "a_resmanager.h"
#include "gfx/a_font.h"
#include "gfx/a_gdi.h"
#include "gfx/a_graphserver.h"
#include "gui_server.h"
#include "gui_style.h"
#include "gui_window.h"
#include "items/CSpyItem.h"
#include "util/a_saturate.h"
#include "video/a_flash_player.h"

namespace {

// Darkening of the layers under the current room, out of 255.
constexpr float kDarkening = 176.0f;
// Full darkening, used for every layer two or more levels below the current room.
constexpr int32_t kDarkeningFull = 176;
// The frame around a close-up is this much larger than the room, half on each side.
constexpr int32_t kFrameMargin = 10;
// Flash movies are made for this screen.
constexpr float kMovieWidth = 800.0f;
// Movie scale example: on a 1024x768 screen the scale becomes 1.28 on both axes; with no graph
// server it stays 1.
constexpr float kMovieHeight = 600.0f;
constexpr uint32_t kErrorColor = 0xFFFF0000u;
constexpr uint32_t kCursorItemColor = 0xFFFFFFFFu;
constexpr char16_t kUnknownState[] = u"Error - unknown state!";

// Yields null when there is no application, so callers must check it.
aGraphServer* graphServer() { return g_application != nullptr ? g_application->getGraphServer() : nullptr; }

aGDI* gdiOf(CResManager* hub) { return hub != nullptr ? hub->GetGDI() : nullptr; }

}  // namespace

// Each state draws the room stack first, then the GUI, then its own overlay, so whatever is drawn
// later appears on top.
void CInvestigation::Render() {
    CInGameInterface* ui = m_interface;
    auto gui = [ui] {
        if (ui != nullptr) ui->Render();
    };
    switch (m_state) {
    case STATE_PLAY:
    case STATE_ZOOM_IN:
    case STATE_ZOOM_OUT:
    case STATE_INV_DOCKETS:
    case STATE_INV_CARDS:
    case STATE_TIP:
    case STATE_INVESTIGATION_WIN:
    case STATE_GLOBAL_MAP:
        RenderRoomStack();
        gui();
        // The cursor item is drawn after the GUI so that it stays above the interface.
        if (m_currentRoom != nullptr) m_currentRoom->RenderCursorItem();
        break;
    case STATE_PHONE:
    case STATE_INV_CARD:
    case STATE_EVENT_FOR_ITEM:
    case STATE_PERSONAGES_DIALOG:
    case STATE_HELP_PERS:
    case STATE_SEARCH_FINISH:
    case STATE_LOCATION_FINISH:
    case STATE_SOLVE_CONFIRM:
    case STATE_MENU:
        RenderRoomStack();
        gui();
        break;
    case STATE_PICK_ITEM:
        RenderRoomStack();
        gui();
        if (m_pickedItem != nullptr) m_pickedItem->RenderIcon();
        break;
    case STATE_PICK_EVIDENCE:
        // The picked item is hidden while the rooms draw so it does not show in its room, then
        // drawn alone on top. Its visibility is always left true afterwards.
        if (m_pickedItem != nullptr) m_pickedItem->SetVisible(false);
        RenderRoomStack();
        gui();
        if (m_pickedItem != nullptr) {
            m_pickedItem->SetVisible(true);
            m_pickedItem->Render();
        }
        break;
    case STATE_ITEM_IDENT:
        RenderRoomStack();
        gui();
        RenderIdentItem();
        break;
    // Comics draw only the GUI, with no rooms behind it.
    case STATE_COMICS:
        gui();
        break;
    case STATE_FLASH:
        RenderFlashMovie();
        break;
    case STATE_FLASH_PAUSED:
        RenderFlashMovie();
        gui();
        break;
    // Any state not listed shows an error text. The font colour is put back so that later text is
    // not tinted.
    default: {
        GUI::Server* server = GUI::Server::getSingletonPtr();
        aFont* font = server != nullptr ? server->GetFont("sys_s") : nullptr;
        if (font != nullptr) {
            const uint32_t before = font->getColor();
            font->setColor(kErrorColor);
            font->drawText(0.0f, 0.0f, kUnknownState, aFont::SNAP);
            font->setColor(before);
        }
        break;
    }
    }
}

// Draws the item under identification at zoom 1, centred in the interface's identification
// rectangle, then restores its position, zoom and visibility. Example: rect.x 100 and width 200
// with an item width of 50 give x = 100 + 75 = 175.
void CInvestigation::RenderIdentItem() {
    CSpyItem* item = m_identItem;
    if (item == nullptr || m_interface == nullptr) return;
    const aVector2 pos = item->GetPos();
    const aVector2 zoom = item->GetZoom();
    const bool visible = item->IsVisible();
    item->SetZoom(aVector2{1.0f, 1.0f}, false, false);
    const aRect rect = m_interface->itemIdent.GetIdentItemRect();
    const int32_t x = rect.x + (static_cast<int32_t>(rect.width) - item->GetRoundedWidth()) / 2;
    const int32_t y = rect.y + (static_cast<int32_t>(rect.height) - item->GetRoundedHeight()) / 2;
    item->SetPos(aVector2{static_cast<float>(static_cast<int16_t>(x)), static_cast<float>(static_cast<int16_t>(y))}, false);
    item->SetVisible(true);
    item->Render();
    item->SetPos(pos, false);
    item->SetZoom(zoom, false, false);
    item->SetVisible(visible);
}

// Fills m_layers with index 0 as the current room and higher indices as older history rooms, then
// draws them from the highest index down.
void CInvestigation::RenderRoomStack() {
    m_layers.clear();
    if (m_currentRoom == nullptr) return;
    // 1. The current room, then the history from the newest while the last layer lets the rooms
    // below show through.
    m_layers.push_back(m_currentRoom);
    // A layer lets the room below show if it is translucent or narrower or shorter than the room
    // area in either dimension.
    const auto showsThrough = [this](const CRoomBase* room, float alpha) {
        return alpha < 1.0f || room->GetWidth() < m_roomArea.width || room->GetHeight() < m_roomArea.height;
    };
    float alpha = m_fade;
    // Only the current room uses m_fade. Example: with m_fade 0.5 the newest history room is added
    // even at full size, but after that alpha is 1, so another room is added only if the last one
    // is smaller.
    for (auto it = m_history.rbegin(); it != m_history.rend() && showsThrough(m_layers.back(), alpha); ++it) {
        // A null history entry ends the stack.
        if (*it == nullptr) break;
        m_layers.push_back(*it);
        alpha = 1.0f;
    }

    // 2. From the deepest layer up to the current room.
    aGDI* gdi = gdiOf(m_resManager);
    // Counting down with i-- > 0 keeps the unsigned index from wrapping past zero.
    for (std::size_t i = m_layers.size(); i-- > 0;) {
        CRoomBase* room = m_layers[i];
        room->SetDrawnBeneath(i > 0);
        room->Render();
        room->SetDrawnBeneath(false);
        const int32_t width = room->GetWidth();
        const int32_t height = room->GetHeight();
        // The frame needs the room to be smaller in both dimensions, while show-through needs only
        // one.
        if (m_roomFrame && width < m_roomArea.width && height < m_roomArea.height) {
            const int32_t minWidth = m_frameStyle != nullptr ? m_frameStyle->GetMinWidth() : 0;
            const int32_t minHeight = m_frameStyle != nullptr ? m_frameStyle->GetMinHeight() : 0;
            // Example: a 300x200 room with small minimums gives a 310x210 frame. Each half is 5,
            // so the frame starts 5 pixels up and left of the room.
            const int32_t frameWidth = std::max(width + kFrameMargin, minWidth);
            const int32_t frameHeight = std::max(height + kFrameMargin, minHeight);
            const aVector2 pos = room->GetPos();
            const uint32_t halfW = static_cast<uint32_t>(frameWidth - width) / 2u;
            const uint32_t halfH = static_cast<uint32_t>(frameHeight - height) / 2u;
            m_roomFrame->SetSize(static_cast<int16_t>(frameWidth), static_cast<int16_t>(frameHeight));
            // The current room's frame fades with it, and frames of lower layers stay opaque.
            m_roomFrame->SetAlpha(i == 0 ? m_fade : 1.0f);
            m_roomFrame->SetPosition(static_cast<int16_t>(a_saturateCast<int32_t>(pos.x) - static_cast<int32_t>(halfW)),
                                     static_cast<int16_t>(a_saturateCast<int32_t>(pos.y) - static_cast<int32_t>(halfH)));
            m_roomFrame->Render();
        }
        // A dark rectangle covers the whole room area after each lower layer, so deeper layers
        // collect several overlays. The layer just below the current room uses m_fade times 176,
        // for example 88 at a fade of 0.5.
        if (i > 0 && gdi != nullptr) {
            const int32_t darkness =
                i == 1 ? std::clamp(a_saturateCast<int32_t>(m_fade * kDarkening), 0, 255) : kDarkeningFull;
            const uint32_t before = gdi->m_color;
            // The darkness goes into the top byte and the other bytes stay zero.
            gdi->m_color = static_cast<uint32_t>(darkness) << 24;
            gdi->drawRectangle(m_roomArea, true);
            gdi->m_color = before;
        }
    }
    const CGameIni* ini = CGameIni::getSingletonPtr();
    // The highlight outlines are drawn only when cheat keys are enabled and some items are
    // highlighted.
    if (ini != nullptr && ini->enableCheatKeys && !m_highlights.empty()) RenderRoomBlink();
}

void CInvestigation::RenderFlashMovie() {
    if (!m_flashPlayer) return;
    const aGraphServer* gs = graphServer();
    const float width = gs != nullptr ? static_cast<float>(gs->getWidth()) : kMovieWidth;
    const float height = gs != nullptr ? static_cast<float>(gs->getHeight()) : kMovieHeight;
    const aVector2 scale{width / kMovieWidth, height / kMovieHeight};
    aRect source{};
    // The source rectangle is the player's full frame, narrowed to 16-bit size.
    source.Set(0, 0, static_cast<uint16_t>(m_flashPlayer->getWidth()), static_cast<uint16_t>(m_flashPlayer->getHeight()));
    m_flashPlayer->draw(0.0f, 0.0f, source, 0xFFFFFFFFu, &scale);
}

// Outlines each highlighted item's rounded rectangle on top of the rooms.
void CInvestigation::RenderRoomBlink() {
    aGDI* gdi = gdiOf(m_resManager);
    if (gdi == nullptr || m_highlights.empty()) return;
    CSpyItem* underCursor = m_currentRoom != nullptr ? m_currentRoom->GetItemUnderCursor() : nullptr;
    const uint32_t before = gdi->m_color;
    for (CSpyItem* item : m_highlights) {
        if (item == nullptr) continue;
        // In the second half of the phase the low 24 bits are inverted and the top byte is kept.
        uint32_t colour = m_blinkPhase < 0.5f ? m_highlightColor : m_highlightColor ^ 0x00FFFFFFu;
        // The item under the cursor always uses its own colour, whatever the blink phase.
        if (item == underCursor) colour = kCursorItemColor;
        gdi->m_color = colour;
        const aVector2 pos = item->GetPos();
        gdi->drawRect(pos.x, pos.y, static_cast<float>(item->GetRoundedWidth()), static_cast<float>(item->GetRoundedHeight()),
                      false);
    }
    gdi->m_color = before;
}
