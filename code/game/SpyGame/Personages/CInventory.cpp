/*
 * Keeps a personage's held quest items as pointers into the rooms' items and lays them out as a
 * strip of fixed-pitch slots in the panel's inventory area. SetArea fixes the slot count and the
 * first slot's x. Layout turns those, the first visible index and the scroll offset into item
 * positions and the drawn range that Render walks. Update reads the panel's arrow state, shifts
 * the first visible index by one and adds a pitch of offset, which then slides back to zero.
 * TakeItemAt and PutBack share the taken item and its index, and saving writes item keys that
 * loading resolves through the rooms view.
 */
#include "CInventory.h"

#include <algorithm>
#include <cmath>

#include "CISpyPool.h"
#include "Dialogs/CInGameInterface.h"
#include "a_application.h"
#include "a_resmanager.h"
#include "gfx/a_graphserver.h"
#include "gui_widget.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObjImage.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"
#include "util/a_log.h"
#include "util/a_payload.h"

namespace {

// Null when the resource hub, its sound manager or the named sound is missing; PlaySound then
// plays nothing.
aSound* findSound(const char* name) {
    CResManager* hub = CResManager::getSingletonPtr();
    aSoundManager* sounds = hub != nullptr ? hub->GetSoundManager() : nullptr;
    if (sounds == nullptr || !sounds->HasSound(name, "")) return nullptr;
    return sounds->GetSound(name, "");
}

// The fewest bytes one saved key takes: ":" and its zero byte.
constexpr size_t kMinKey = 2;

}  // namespace

void CInventory::Init(const std::string& personageName, CInGameInterface* gameInterface, CRoomsView* rooms) {
    SetName("Inventory : " + personageName);
    m_interface = gameInterface;
    m_rooms = rooms;
    // The strip lives in the panel: its area and arrows are the panel's widgets.
    if (gameInterface != nullptr) {
        SetArea(gameInterface->panel.GetInventoryAreaRect());
        SetArrows(gameInterface->panel.pArrowLeft, gameInterface->panel.pArrowRight);
    } else {
        // Without an interface the area already held is applied again, so the slot count and left
        // edge are recomputed from it.
        SetArea(m_area);
    }
    m_putSound = findSound("inventory_item_put");
    m_takeSound = findSound("inventory_item_take");
}

void CInventory::SetArea(const aRect& area) {
    m_area = area;
    // The area less 4 pixels is cut into 41-pixel slots, and the leftover is split evenly around
    // them after a 3-pixel inset. A width of 200 leaves 196, which holds four slots (164) with 32
    // over, so the first slot starts at x + 3 + 16 = x + 19. Areas narrower than 4 get no slots
    // and start at x + 3.
    const uint32_t spare = static_cast<uint32_t>(area.width) - 4u;
    m_slotCount = area.width < 4 ? 0 : static_cast<int32_t>(spare / kSlotPitch);
    m_left = area.width < 4 ? area.x + kDropMargin
                            : static_cast<int32_t>(static_cast<double>(spare % kSlotPitch) * 0.5 + area.x + 3.0);
}

void CInventory::SetArrows(GUI::Widget* left, GUI::Widget* right) {
    m_arrowLeft = left;
    m_arrowRight = right;
}

void CInventory::PlaySound(aSound* sound) {
    if (sound != nullptr) sound->play(false, sound->getVolume(), sound->getPan());
}

void CInventory::Show(bool visible) {
    m_shown = visible;
    // The panel covers a hidden strip with its block.
    if (m_interface != nullptr) m_interface->panel.SetInventoryShown(visible);
    // Only a shown strip is laid out; hiding leaves item positions as they were.
    if (visible) {
        Layout();
        return;
    }
    if (m_arrowLeft != nullptr) m_arrowLeft->SetVisible(false);
    if (m_arrowRight != nullptr) m_arrowRight->SetVisible(false);
}

CSpyItem* CInventory::GetItem(const std::string& name) const {
    // Searches in strip order, so the leftmost item of that name wins.
    for (CSpyItem* item : m_items) {
        if (item->IsNamed(name)) return item;
    }
    return nullptr;
}

void CInventory::AddItem(CSpyItem* item) {
    if (item == nullptr) return;
    if (!item->IsInventoryItem()) {
        log_printf("CInventory::AddItem(). Error, item '%s' is not quest!", item->GetKeyRef().ToString().c_str());
        return;
    }
    item->SetInInventory(true);
    m_items.push_back(item);
    // When the new last item falls past the view, the view jumps to show the last slot-count
    // items: 5 slots, first 0 and a sixth item give first 1. The offset is zeroed so nothing
    // slides.
    if (m_firstVisible + m_slotCount < ItemCount()) m_firstVisible = ItemCount() - m_slotCount;
    m_scrollOffset = 0.0f;
    Layout();
}

bool CInventory::InsertItem(int32_t x, int32_t y, CSpyItem* item) {
    if (item == nullptr || !IsPointInArea(x, y)) return false;
    if (!item->IsInventoryItem()) {
        log_printf("CInventory::InsertItem(). Error, item '%s' is not quest!", item->GetKeyRef().ToString().c_str());
        return false;
    }
    item->SetInInventory(true);
    int32_t slot;
    // A drop left of the 3-pixel margin goes before the first visible item, and one past the right
    // margin goes after the last visible slot. Any other drop goes into the 41-pixel slot under x,
    // counted from area.x + 3: area.x 100 and x 190 give (190 - 103) / 41 = 2. An index at or past
    // the item count appends.
    if (x < m_area.x + kDropMargin) {
        slot = 0;
    } else if (x > m_area.x + m_area.width - kDropMargin) {
        slot = m_slotCount;
    } else {
        slot = (x - m_area.x - kDropMargin) / kSlotPitch;
    }
    const int32_t index = slot + m_firstVisible;
    if (index < ItemCount()) {
        m_items.insert(m_items.begin() + index, item);
    } else {
        m_items.push_back(item);
    }
    m_scrollOffset = 0.0f;
    Layout();
    PlaySound(m_putSound);
    return true;
}

CSpyItem* CInventory::TakeItemAt(int32_t x, int32_t y) {
    if (!IsPointInArea(x, y)) return nullptr;
    // Only the visible slots are tested, each against the item's laid-out x and its own rounded
    // width rather than the slot pitch.
    for (int32_t i = m_firstVisible; i < ItemCount() && i < m_firstVisible + m_slotCount; ++i) {
        CSpyItem* item = m_items[static_cast<size_t>(i)];
        const int32_t left = static_cast<int32_t>(item->GetPos().x);
        if (x >= left && x < left + item->GetRoundedWidth() && y >= m_area.y && y < m_area.y + m_area.height) {
            m_taken = item;
            // Kept for PutBack; the item leaves m_items here, so it is not saved while carried.
            m_takenIndex = i;
            m_items.erase(m_items.begin() + i);
            Layout();
            PlaySound(m_takeSound);
            return item;
        }
    }
    return nullptr;
}

bool CInventory::PutBack(CSpyItem* item) {
    if (item == nullptr) return false;
    if (!item->IsInventoryItem()) {
        log_printf("CInventory::PutBack(). Error, item '%s' is not quest!", item->GetKeyRef().ToString().c_str());
        return false;
    }
    item->SetInInventory(true);
    // The old index is reused only for the same item and only while it lies within 0..count (count
    // itself appends); anything else goes to the end.
    const int32_t index = item == m_taken && m_takenIndex >= 0 && m_takenIndex <= ItemCount() ? m_takenIndex : ItemCount();
    // Cleared for any item, so a later PutBack without a new take appends.
    m_taken = nullptr;
    m_takenIndex = -1;
    m_items.insert(m_items.begin() + index, item);
    // The strip shows the place the item went back to.
    if (index < m_firstVisible) m_firstVisible = index;
    // Example: 4 slots, first 0 and index 6 give first 3, showing items 3 to 6.
    if (index >= m_firstVisible + m_slotCount) m_firstVisible = index - m_slotCount + 1;
    m_scrollOffset = 0.0f;
    Layout();
    PlaySound(m_putSound);
    return true;
}

float CInventory::GetIconScale(const CSpyItem* item) const {
    if (item == nullptr) return 1.0f;
    const int32_t width = item->GetRoundedWidth();
    const int32_t height = item->GetRoundedHeight();
    float scale = 1.0f;
    // Each over-size side gives its own ratio and the smaller one wins: width 50 and height 80 in
    // a 40-high area give min(39/50, 40/80) = 0.5. A zero-height area limits only by width.
    if (width > kSlotClip) scale = static_cast<float>(kSlotClip) / static_cast<float>(width);
    if (height > m_area.height && m_area.height > 0) {
        scale = std::min(scale, static_cast<float>(m_area.height) / static_cast<float>(height));
    }
    return scale;
}

CSpyItem* CInventory::RemoveItem(const std::string& name) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->IsNamed(name)) {
            CSpyItem* item = *it;
            m_items.erase(it);
            // Layout pulls the view back when the list has shrunk under it; the taken-item state
            // is left alone.
            Layout();
            return item;
        }
    }
    return nullptr;
}

CSpyItem* CInventory::RemoveItem(const CItemKey& key) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->GetKeyRef() == key) {
            CSpyItem* item = *it;
            m_items.erase(it);
            Layout();
            return item;
        }
    }
    return nullptr;
}

bool CInventory::IsPointInArea(int32_t x, int32_t y) const {
    return x >= m_area.x && x < m_area.x + m_area.width && y >= m_area.y && y < m_area.y + m_area.height;
}

void CInventory::Clear() {
    m_items.clear();
    m_firstVisible = 0;
    m_scrollOffset = 0.0f;
    Layout();
}

void CInventory::Layout() {
    // The view is pulled back only when at least two slots would stand empty, so a single gap (as
    // after TakeItemAt) stays. With 4 slots and first 3, five items give first 1, while six items
    // keep first 3.
    if (ItemCount() < m_firstVisible + m_slotCount - 1) {
        m_firstVisible = ItemCount() < m_slotCount ? 0 : ItemCount() - m_slotCount;
    }
    m_firstDrawn = m_firstVisible;
    float x = static_cast<float>(m_left) + m_scrollOffset;
    // A positive offset comes from a right-arrow step, so the item that just left the view is
    // drawn one pitch further left and slides out. With any non-zero offset one extra item is
    // drawn at the right end too, and Render clips both to the area.
    if (m_scrollOffset > 0.0f && m_firstVisible > 0) {
        m_firstDrawn = m_firstVisible - 1;
        x -= static_cast<float>(kSlotPitch);
    }
    m_endDrawn = std::min(m_firstVisible + m_slotCount + (m_scrollOffset != 0.0f ? 1 : 0), ItemCount());
    for (int32_t i = m_firstDrawn; i < m_endDrawn; ++i) {
        CSpyItem* item = m_items[static_cast<size_t>(i)];
        const int32_t free = static_cast<int32_t>(m_area.height) - static_cast<int32_t>(item->GetRoundedHeight());
        // Rounds the half toward minus infinity: a free height of 5 gives 2 and one of -5 gives
        // -3, so a taller item sticks out 3 pixels above the area.
        const int32_t half = free >= 0 ? free / 2 : -((-free + 1) / 2);
        item->SetPos(aVector2{x, static_cast<float>(m_area.y + half)}, false);
        x += static_cast<float>(kSlotPitch);
    }
    if (m_arrowLeft != nullptr) m_arrowLeft->SetVisible(m_firstVisible != 0);
    if (m_arrowRight != nullptr) m_arrowRight->SetVisible(m_firstVisible + m_slotCount < ItemCount());
}

void CInventory::Update(float dt) {
    for (CSpyItem* item : m_items) item->FrameMoveObject(dt);
    // Without an interface the state is 0 and the arrows never scroll.
    const int32_t state = m_interface != nullptr ? m_interface->panel.GetState() : 0;
    // Each frame the panel reports an arrow, the view moves one item and the offset grows by a
    // pitch, so the items start where they stood and then slide.
    if (state == kPanelArrowLeft && m_firstVisible > 0) {
        m_scrollOffset -= static_cast<float>(kSlotPitch);
        --m_firstVisible;
        Layout();
    } else if (state == kPanelArrowRight && m_firstVisible + m_slotCount < ItemCount()) {
        m_scrollOffset += static_cast<float>(kSlotPitch);
        ++m_firstVisible;
        Layout();
    }
    if (m_scrollOffset != 0.0f) {
        // The offset eases toward zero at 300 pixels a second and is clamped so it never crosses
        // zero; one pitch of 41 takes about 0.14 s.
        const float step = kScrollSpeed * dt;
        if (m_scrollOffset > 0.0f) {
            m_scrollOffset = std::max(0.0f, m_scrollOffset - step);
        } else {
            m_scrollOffset = std::min(0.0f, m_scrollOffset + step);
        }
        Layout();
    }
}

void CInventory::Render() {
    aGraphServer* gs = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    if (gs == nullptr) return;
    // Each item sets its own clip, so the viewport held before the loop is put back after it.
    const aRect saved = gs->getViewport();
    for (int32_t i = m_firstDrawn; i < m_endDrawn && i < ItemCount(); ++i) {
        CSpyItem* item = m_items[static_cast<size_t>(i)];
        aRect slot;
        slot.Set(static_cast<int16_t>(item->GetPos().x), m_area.y, kSlotClip, m_area.height);
        // The clip is the 39-pixel slot width at the item's x, cut to the area, so edge items
        // during a slide show only their part inside.
        gs->setViewport(m_area.Intersect(slot));
        const float scale = GetIconScale(item);
        // A picture larger than its slot is drawn scaled to fit; any other icon as it is.
        const auto* picture = scale < 1.0f ? dynamic_cast<const CSpyObjImage*>(item->GetObject()) : nullptr;
        // Prefers the picture's icon image and falls back to its full image; with no picture
        // object the item draws its own icon.
        aImage* image = picture == nullptr ? nullptr
                        : picture->GetIconImage() != nullptr ? picture->GetIconImage()
                                                             : picture->GetImage();
        if (image != nullptr) {
            // At the slot's left, centred in the area's height.
            const aVector2 size{scale, scale};
            const float drawnHeight = static_cast<float>(item->GetRoundedHeight()) * scale;
            const aVector2 at{item->GetPos().x,
                              static_cast<float>(m_area.y) + std::floor((static_cast<float>(m_area.height) - drawnHeight) / 2.0f)};
            image->DrawWhole(at, 0xFFFFFFFFu, &size);
        } else {
            item->RenderIcon();
        }
    }
    gs->setViewport(saved);
}

void CInventory::SaveBlock(aPayloadWriter& out) const {
    // The count goes out twice: LoadBlock reads the first as how many items it expects to resolve
    // and the second as the length of the key list.
    out.writeCount(m_items.size());
    out.writeCount(m_items.size());
    for (const CSpyItem* item : m_items) out.writeString(item->GetKeyRef().ToString());
    out.writeInt(m_firstVisible);
    out.writeFloat(m_scrollOffset);
}

bool CInventory::LoadBlock(aPayloadReader& in) {
    // Everything is read into locals first, so a failed reader returns false with the strip
    // untouched.
    const uint32_t saved = in.readUInt();
    std::vector<std::string> keys(in.readCount(kMinKey));
    for (std::string& key : keys) key = in.readString();
    int32_t first = in.readInt();
    float offset = in.readFloat();
    if (!in.ok()) return false;
    std::vector<CSpyItem*> items;
    if (m_rooms != nullptr) {
        for (const std::string& key : keys) {
            // Keys the rooms view cannot resolve are dropped; without a rooms view every key is
            // dropped and the strip loads empty.
            if (CSpyItem* item = m_rooms->GetItemByKey(CItemKey(key))) items.push_back(item);
        }
    }
    if (items.size() < saved) {
        log_printf("CInventory::LoadSelf(). Not found %u saved item(s)!", static_cast<unsigned>(saved - items.size()));
    }
    m_items = std::move(items);
    // An out-of-range first index or a non-finite offset resets both to 0, and an empty strip
    // always does. Layout then clamps the view again.
    if (first < 0 || first >= ItemCount() || !std::isfinite(offset)) {
        first = 0;
        offset = 0.0f;
    }
    m_firstVisible = first;
    m_scrollOffset = offset;
    Layout();
    return true;
}

aPayloadWriter& CInventory::SaveSelf(SaveLoadSystem&, aPayloadWriter& out) {
    SaveBlock(out);
    return out;
}

aPayloadReader& CInventory::LoadSelf(SaveLoadSystem&, aPayloadReader& in) {
    // The reader goes back to the caller still failed.
    if (!LoadBlock(in)) log_puts("CInventory::LoadSelf(). Damaged record, kept as it was");
    return in;
}
