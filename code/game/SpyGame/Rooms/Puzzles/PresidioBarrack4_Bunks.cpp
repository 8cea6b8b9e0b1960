/*
 * Runs the bunks close-up. Only one bunk is shown at a time: the one the barrack selected, or bunk
 * index 3 once solved. Beside it sits a strip of photos, each with a plain item, a selected look
 * and a done look. The player lifts the pillow, picks a loose item (a dotted path runs from the
 * current photo to it) and presses the check button. If the pick is the current photo's schema
 * item and lies in the shown bunk, that photo is marked done and play moves to the next unmatched
 * photo; when none is left the room is done. ReadBunkSettings reads item names from room.ini in
 * AfterLoadInit, LoadBunkSettings turns them into items on every Reset, and Enter places the photo
 * menu by the bunk's offset. Progress, fades, lifted pillows and the hovered and picked items are
 * saved in a puzzle block that is checked as a whole before it replaces the state.
 */
#include "Rooms/Puzzles/PresidioBarrack4_Bunks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "Dialogs/CInGameInterface.h"
#include "Rooms/Puzzles/PresidioBarrack4.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_resmanager.h"
#include "cConvert.h"
#include "geom/a_curve.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "items/CSpyItem.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_string.h"

namespace {

// This zoom is applied to a loose item under the mouse or picked; PutBack restores the item's
// start zoom.
constexpr float kHoverZoom = 1.15f;
// Distance between two node marks, and how far beside the photo the path turns.
constexpr float kNodeStep = 15.0f;
// The path's middle control point lies this far left of the photo's left edge, or this far right
// of its right edge.
constexpr float kSideStep = 25.0f;
// Used to turn the curve heading into a mark rotation: angle = -(kHalfPi + heading).
constexpr float kHalfPi = 1.57079632679f;
// Zero-based bunk index that opens once the room is done. It is also the only bunk where ShowHint
// points at an item.
constexpr int32_t kSolvedBunk = 3;
// Seconds for a full fade; the constructor sets the fader speed to its reciprocal, 0.4 per second.
constexpr float kFadeTime = 2.5f;

using Widget = CRoomServices::PanelWidget;

// The centre, in the same coordinates as GetPos, taken from the item's width and height.
aVector2 CentreOf(const CSpyItem& item) {
    const aVector2 p = item.GetPos();
    return aVector2{p.x + item.GetWidth() / 2.0f, p.y + item.GetHeight() / 2.0f};
}

void Show(CSpyItem* item, bool visible) {
    if (item != nullptr) item->SetVisible(visible);
}

bool Visible(const CSpyItem* item) { return item != nullptr && item->IsVisible(); }

}  // namespace

// Entry i is loaded into m_bunkSounds[i] by AfterLoadInit, and Play indexes that array by
// SoundSlot, so this order must follow the slot enum.
const char* const CPresidioBarrack4_Bunks::kSoundNames[BUNK_SOUND_COUNT] = {
    "pillow_move", "item_mouse_over", "item_match_wrong", "item_match_correct", "change_photo_clue", "item_selected",
    "menu_click"};

// ---- the dotted paths

void CPresidioBarrack4_Bunks::ArrowPath::Init(const aImage* arrowImage, const aImage* nodeImage) {
    // Keeps the shared images and empties the marks; from and to are left for the caller to set.
    arrow = arrowImage;
    node = nodeImage;
    marks.clear();
}

void CPresidioBarrack4_Bunks::ArrowPath::Update(float dt) {
    for (ArrowPathStep& mark : marks) {
        // Reveals marks one after another. Only the first mark that is still hidden and has delay
        // left counts down, and the loop returns after it, so each mark waits for the one before.
        // Hidden marks with no positive delay are skipped over.
        if (mark.shown != 0 || !(mark.delay > 0.0f)) continue;
        mark.delay -= dt;
        if (mark.delay <= 0.0f) {
            mark.delay = 0.0f;
            mark.shown = 1;
        }
        return;
    }
}

void CPresidioBarrack4_Bunks::ArrowPath::Render(float alpha) const {
    // Without the arrow image no mark is drawn, not even the nodes.
    if (arrow == nullptr) return;
    // Alpha from 0 to 1 becomes a byte in the top eight bits, over white in the low 24 bits; alpha
    // 1 gives 0xFFFFFFFF.
    const uint32_t colour = (static_cast<uint32_t>(c_colorByte(alpha * 255.0f)) << 24) | 0x00FFFFFFu;
    const aVector2 scale{1.0f, 1.0f};
    for (const ArrowPathStep& mark : marks) {
        if (mark.shown == 0) continue;
        // Node marks use the node image and the end mark uses the arrow image. Each image is drawn
        // whole and rotated about its own centre.
        const aImage* image = mark.node ? node : arrow;
        if (image == nullptr) continue;
        const int w = image->GetWidth(), h = image->GetHeight();
        aRect source;
        source.Set(0, 0, static_cast<uint16_t>(w), static_cast<uint16_t>(h));
        const aVector2 centre{static_cast<float>(w) / 2.0f, static_cast<float>(h) / 2.0f};
        image->Draw(aVector2{mark.x, mark.y}, source, colour, &scale, mark.angle, &centre);
    }
}

void CPresidioBarrack4_Bunks::ArrowPathSet::FindImages(aImageManager* images, const std::string& room) {
    // Both images are looked up by name among this room's images. A null manager leaves both null,
    // and then Render draws nothing.
    arrow = images != nullptr ? images->GetImage(arrowName.c_str(), room.c_str()) : nullptr;
    node = images != nullptr ? images->GetImage(nodeName.c_str(), room.c_str()) : nullptr;
}

bool CPresidioBarrack4_Bunks::ArrowPathSet::Has(const CSpyItem* from, const CSpyItem* to) const {
    // Paths are matched only by their end items, which lets DrawPathTo skip rebuilding a path that
    // is already shown.
    return std::any_of(paths.begin(), paths.end(), [&](const ArrowPath& p) { return p.from == from && p.to == to; });
}

void CPresidioBarrack4_Bunks::ArrowPathSet::Update(float dt) {
    for (ArrowPath& p : paths) p.Update(dt);
}

void CPresidioBarrack4_Bunks::ArrowPathSet::Render(float alpha) const {
    for (const ArrowPath& p : paths) p.Render(alpha);
}

// Replaces any shown path with one Bezier curve. It runs from the centre of the current photo,
// through a point beside the photo level with that centre, to the centre of target. Nothing
// happens without a target or a valid current photo, or when that same photo-to-target path is
// already shown.
void CPresidioBarrack4_Bunks::DrawPathTo(CSpyItem* target) {
    if (target == nullptr || !IndexIn(m_currentPhoto, m_photoCount)) return;
    CSpyItem* photo = m_photos[static_cast<std::size_t>(m_currentPhoto)];
    if (m_paths.Has(photo, target)) return;
    bool right = false;
    for (const BunkRecord& bunk : m_bunks) {
        if (bunk.index != m_currentBunk) continue;
        // Any nonzero x in the shown bunk's menu offset puts the bend on the photo's right. A zero
        // x, or no shown bunk, puts it on the left.
        right = bunk.menuOffset.x != 0.0f;
        break;
    }
    m_paths.Clear();
    aCurve curve;
    curve.SetType(aTrajectory::TYPE_BEZIER);
    ArrowPath path;
    path.Init(m_paths.arrow, m_paths.node);
    path.from = photo;
    const aVector2 start = CentreOf(*photo);
    const aVector2 at = photo->GetPos();
    curve.AddPoint(start.x, start.y);
    // With the photo at x 100 and width 60, a right bend lies at 100 + 60 + 25 = 185 and a left
    // bend at 100 - 25 = 75.
    curve.AddPoint(right ? at.x + photo->GetWidth() + kSideStep : at.x - kSideStep, start.y);
    const aVector2 end = CentreOf(*target);
    curve.AddPoint(end.x, end.y);
    path.to = target;
    curve.Start();
    curve.Update(0.0f);
    const auto half = [](const aImage* image, bool width) {
        // Half sizes are divided as integers before conversion, so a 15-pixel image gives 7.
        return image == nullptr ? 0.0f : static_cast<float>((width ? image->GetWidth() : image->GetHeight()) / 2);
    };
    const float arrowW = half(path.arrow, true), arrowH = half(path.arrow, false);
    const float nodeW = half(path.node, true), nodeH = half(path.node, false);
    // A curve that cannot play never reaches its end: the marks are bounded by the length.
    const std::size_t limit = static_cast<std::size_t>(std::max(0, c_truncSat<int32_t>(curve.GetLength() / kNodeStep))) + 2;
    float x = 0.0f, y = 0.0f, heading = 0.0f;
    // One node is placed per kNodeStep along the curve until the curve stops moving or the limit
    // is reached. The + 1 keeps a place in the limit for the arrow.
    while (path.marks.size() + 1 < limit) {
        curve.GetPosition(x, y, &heading);
        ArrowPathStep mark;
        // Node marks are shifted back by half the node image, so that image's centre lands on the
        // curve point.
        mark.x = x - nodeW;
        mark.y = y - nodeH;
        mark.angle = -kHalfPi - heading;
        path.marks.push_back(mark);
        if (curve.Update(kNodeStep) != aCurve::MOVING) break;
    }
    curve.GetPosition(x, y, &heading);
    if (!path.marks.empty()) {
        const ArrowPathStep& last = path.marks.back();
        // The last node is dropped when it lies within half the arrow's width and height of the
        // end point, so the arrow does not cover it.
        if (std::fabs(last.x + nodeW - x) <= arrowW && std::fabs(last.y + nodeH - y) <= arrowH) path.marks.pop_back();
    }
    ArrowPathStep arrowMark;
    arrowMark.x = x - arrowW;
    arrowMark.y = y - arrowH;
    arrowMark.angle = -kHalfPi - heading;
    arrowMark.node = false;
    path.marks.push_back(arrowMark);
    // This becomes the only path in the set, because Clear ran above.
    m_paths.paths.push_back(std::move(path));
}

// ---- set-up

CPresidioBarrack4_Bunks::CPresidioBarrack4_Bunks() {
    // Fades default to a speed of 0.4 per second (a full fade in 2.5 s), with the default fade-out
    // flag set.
    m_fader.m_defaultSpeed = 1.0f / kFadeTime;
    m_fader.m_defaultFadeOut = true;
}

CPresidioBarrack4_Bunks::~CPresidioBarrack4_Bunks() = default;

void CPresidioBarrack4_Bunks::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    // Works only in the loading state and only after the resource manager is done; otherwise not
    // even the base AfterLoadInit runs.
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    // A sound that is not found leaves its slot null, and Play skips a null slot.
    for (int i = 0; i < BUNK_SOUND_COUNT; ++i) m_bunkSounds[static_cast<std::size_t>(i)] = GetSound(kSoundNames[i]);
    m_foundClue = GetSound("found_clue");
    // Only names are read here; they are turned into items on each Reset, through
    // LoadBunkSettings.
    ReadBunkSettings();
}

void CPresidioBarrack4_Bunks::ReadBunkSettings() {
    // The photos, their schemas and the bunks are what the room is played with: a section of them
    // missing, or a list of them given none, is said once, and the room then shows no bunk and takes
    // no move.
    cRoomValues values(*this, m_roomIni);
    // Names from an earlier read are dropped, so every list starts empty.
    m_names = SettingNames{};
    // The photos, their looks and the bunks' things go by their place in their lists: a list with an
    // entry naming none of the room's items would put the others out of place, so it is needed whole.
    const auto placed = [&values](const char* key) { return values.ItemPlaces(key, "", Need::Content); };
    if (values.Content("Settings")) {
        m_names.photoBack = values.Item("FotoBack", "");
        m_names.photos = placed("FotoItems");
        m_names.selected = placed("FotoItemsSelect");
        m_names.done = placed("FotoItemsDone");
        m_names.buttons = placed("ButtonItems");
        // Each bunk has a section of its own, "Bunk" + n: without a count, or with one that no file
        // of this many sections could hold, the room takes the bunks it has. A bunk within the count
        // without its section is missing.
        int32_t bunks = 0;
        const std::size_t sections = values.SectionCount();
        // The default count is the highest n whose section Bunkn has a Back key, gaps included.
        // With six sections, of which Bunk1, Bunk2 and Bunk4 have Back, the default is 4.
        for (std::size_t n = 1; n <= sections; ++n) {
            if (values.HasKeyIn("Bunk" + std::to_string(n), "Back")) bunks = static_cast<int32_t>(n);
        }
        // The upper bound is the larger of that default and the section count, capped to int32.
        // The lower bound is 0 when no bunk section was found, else 1.
        const int32_t most = std::max(bunks, static_cast<int32_t>(std::min<std::size_t>(sections, INT32_MAX)));
        m_bunkCount = values.Int("BunksCount", bunks, std::min(bunks, 1), most);
    }
    // Play indexes the three lists by one photo number: only as many photos as each list holds play.
    const std::size_t photos = std::min({m_names.photos.size(), m_names.selected.size(), m_names.done.size()});
    if (values.Content("Schemas")) {
        // The schema of photo i is key i: a photo whose key is left out keeps its place with none; one
        // given empty or naming no item is needed.
        for (std::size_t i = 0; i < photos; ++i) {
            const std::string key = std::to_string(i);
            const Need need = values.HasKeyIn("Schemas", key) ? Need::Content : Need::Optional;
            // One entry is pushed for each photo, even an empty one, so schema i stays aligned
            // with photo i.
            m_names.schemas.push_back(values.Item(key.c_str(), "", need));
        }
    }
    for (int32_t n = 1; n <= m_bunkCount; ++n) {
        // A bunk without a section of its own is skipped, so m_names.bunks can hold fewer entries
        // than m_bunkCount. Each entry keeps its section number.
        if (!values.Content(("Bunk" + std::to_string(n)).c_str())) continue;
        BunkNames bunk;
        // A bunk's parts are what its things are matched in: one given empty or naming none of the
        // room's items is needed (the reader tells it). A section without one of these keys is a bunk
        // left out, said here once.
        const std::vector<std::string> keys = values.Keys();
        bool whole = true;
        const auto part = [&](const char* key) {
            // Keys are checked for presence first. An absent key is told here, once per section; a
            // present but bad value is left for the reader to tell.
            if (std::find(keys.begin(), keys.end(), key) != keys.end()) return values.Item(key, "", Need::Content);
            if (whole) {
                log_printf("%s. Room '%s', section [Bunk%d] has no key '%s': that bunk is left out", GetClassName(),
                           m_name.c_str(), static_cast<int>(n), key);
            }
            // Only the first missing key of a section is logged.
            whole = false;
            return std::string();
        };
        bunk.back = part("Back");
        bunk.text = part("Text");
        bunk.pillowUp = part("PillowUp");
        bunk.pillowDown = part("PillowDown");
        bunk.globalLight = part("GlobalLight");
        // Light is optional: LoadBunkSettings does not need a light item to keep a bunk, and Show
        // skips a null one.
        bunk.light = values.Item("Light", "");
        bunk.items = placed("Items");
        // MenuOffset defaults to zero. That offset also puts the bend of the photo path on the
        // left.
        bunk.menuOffset = values.Point("MenuOffset", aVector2{0.0f, 0.0f});
        bunk.number = n;
        m_names.bunks.push_back(std::move(bunk));
    }
    // m_playable gates LoadBunkSettings, Solve and the room's canSolve flag.
    m_playable = values.Playable();
}

void CPresidioBarrack4_Bunks::LoadBunkSettings() {
    // Every list is emptied first, so no pointer survives from an earlier Reset. In a room that is
    // not playable they stay empty and m_photoCount stays 0.
    m_photos.clear();
    m_buttons.clear();
    m_bunks.clear();
    m_schemas.clear();
    m_selectedLooks.clear();
    m_doneLooks.clear();
    m_photoBack = nullptr;
    m_photoCount = 0;
    if (!m_playable) return;
    const auto find = [this](const std::string& name) { return m_items.FindItem(name); };
    m_photoBack = find(m_names.photoBack);
    for (const std::string& name : m_names.photos) {
        if (CSpyItem* item = find(name)) m_photos.push_back(item);
    }
    for (const std::string& name : m_names.selected) {
        if (CSpyItem* item = find(name)) {
            // Selected and done looks start hidden; Reset then shows the first photo's selected
            // look.
            item->SetVisible(false);
            m_selectedLooks.push_back(item);
        }
    }
    for (const std::string& name : m_names.done) {
        if (CSpyItem* item = find(name)) {
            item->SetVisible(false);
            m_doneLooks.push_back(item);
        }
    }
    for (const std::string& name : m_names.buttons) {
        if (CSpyItem* item = find(name)) m_buttons.push_back(item);
    }
    // Only as many photos play as the shortest of the three lists holds. So m_photos[i],
    // m_selectedLooks[i] and m_doneLooks[i] exist for every i below m_photoCount.
    m_photoCount = std::min({m_photos.size(), m_selectedLooks.size(), m_doneLooks.size()});
    if ((m_photoCount != m_photos.size() || m_photoCount != m_selectedLooks.size() ||
         m_photoCount != m_doneLooks.size()) &&
        !m_photoCountTold) {
        m_photoCountTold = true;
        log_printf("CPresidioBarrack4_Bunks::Reset(). Room '%s', %zu photos, %zu selected and %zu done looks: %zu play",
                   m_name.c_str(), m_photos.size(), m_selectedLooks.size(), m_doneLooks.size(), m_photoCount);
    }
    // Schemas are sized to the playing photos. A photo past the end of the name list, or whose
    // name finds no item, keeps a null schema.
    m_schemas.assign(m_photoCount, nullptr);
    for (std::size_t i = 0; i < m_photoCount && i < m_names.schemas.size(); ++i) m_schemas[i] = find(m_names.schemas[i]);
    for (const BunkNames& names : m_names.bunks) {
        BunkRecord bunk;
        bunk.back = find(names.back);
        bunk.text = find(names.text);
        bunk.pillowUp = find(names.pillowUp);
        bunk.pillowDown = find(names.pillowDown);
        bunk.globalLight = find(names.globalLight);
        bunk.light = find(names.light);
        // A bunk missing any of these five items is dropped. This can leave gaps in the indexes,
        // so bunks are always looked up by index, never by position in m_bunks.
        if (bunk.back == nullptr || bunk.text == nullptr || bunk.globalLight == nullptr || bunk.pillowDown == nullptr ||
            bunk.pillowUp == nullptr) {
            continue;
        }
        for (CSpyItem* item : {bunk.back, bunk.globalLight, bunk.text, bunk.pillowUp, bunk.pillowDown, bunk.light}) {
            Show(item, false);
        }
        for (const std::string& name : names.items) {
            if (CSpyItem* item = find(name)) {
                item->SetVisible(false);
                bunk.items.push_back(item);
            }
        }
        // The index is the section number minus one: [Bunk1] is index 0, so kSolvedBunk 3 is
        // [Bunk4].
        bunk.index = names.number - 1;
        bunk.pillowLifted = false;
        bunk.menuOffset = names.menuOffset;
        m_bunks.push_back(std::move(bunk));
    }
}

void CPresidioBarrack4_Bunks::Reset() {
    // Does nothing before the inited state, not even the base Reset.
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    m_currentBunk = -1;
    m_currentPhoto = 0;
    m_done = false;
    m_firstHintGiven = false;
    // While the victim item is visible, FrameMove keeps the back button panel shown.
    m_victim = GetItem("VICT_ORBIN_PELLAM");
    m_menuButton = m_items.FindItem("#N_BTNNAKL");
    m_complete = m_items.FindItem("PUZZLE_COMPLETE");
    LoadBunkSettings();
    // A room without its photos or bunks has nothing to solve.
    m_propertys.canSolve = m_playable;
    m_paths.arrowName = "arrow";
    m_paths.nodeName = "node";
    // The path images are looked up again on every Reset.
    m_paths.FindImages(Images(), m_name);
    m_paths.Clear();
    m_fader.Clear();
    if (m_photoCount > 0) {
        // The first photo starts as the current one, with its plain item hidden and its selected
        // look shown. The other photos keep their plain items.
        m_photos[0]->SetVisible(false);
        m_selectedLooks[0]->SetVisible(true);
    }
    m_hovered = nullptr;
    m_picked = nullptr;
}

// Both pillow items are always hidden first, so at most one of them shows: pillowUp when lifted,
// else pillowDown with sparkles. pillowUp and pillowDown are never null here, because
// LoadBunkSettings drops any bunk without them. Hiding a bunk leaves pillowLifted as it is.
void CPresidioBarrack4_Bunks::ShowBunk(const BunkRecord& bunk, bool show) {
    Show(bunk.back, show);
    Show(bunk.light, show);
    Show(bunk.globalLight, show);
    Show(bunk.text, show);
    for (CSpyItem* item : bunk.items) item->SetVisible(show);
    bunk.pillowDown->SetVisible(false);
    bunk.pillowUp->SetVisible(false);
    if (!show) return;
    if (bunk.pillowLifted) {
        bunk.pillowUp->SetVisible(true);
    } else {
        bunk.pillowDown->SetVisible(true);
        bunk.pillowDown->SetMagicStars(true);
    }
}

void CPresidioBarrack4_Bunks::CloseMessage() {
    if (m_interface != nullptr) m_interface->message.Close();
}

void CPresidioBarrack4_Bunks::Enter(CSpyItem* entryItem) {
    CRoomBase::Enter(entryItem);
    const auto* barrack =
        CPresidioBarrack4::FetchRoom<CPresidioBarrack4>(m_roomsManager, "PresidioBarrack4", "CPresidioBarrack4_Bunks::Enter");
    int32_t start = 0;
    // Once done, the close-up always opens on bunk 3. Otherwise it opens on the barrack's
    // selection, which is -1 when nothing was pressed; it stays 0 when the barrack room cannot be
    // fetched.
    if (m_done) {
        start = kSolvedBunk;
    } else if (barrack != nullptr) {
        start = barrack->GetSelectedBunk();
    }
    m_paths.Clear();
    for (const BunkRecord& bunk : m_bunks) ShowBunk(bunk, false);
    const auto shown = std::find_if(m_bunks.begin(), m_bunks.end(), [start](const BunkRecord& b) { return b.index == start; });
    // When no bunk has that index (for example -1), every bunk stays hidden and m_currentBunk is
    // not changed.
    if (shown == m_bunks.end()) {
        CloseMessage();
        return;
    }
    ShowBunk(*shown, true);
    m_currentBunk = start;
    // Each menu item goes to its start position plus the bunk's menu offset plus the room
    // position. A start of (10,20), an offset of (300,0) and a room at (0,0) give (310,20).
    const aVector2 offset{shown->menuOffset.x + m_pos.x, shown->menuOffset.y + m_pos.y};
    const auto place = [&offset](CSpyItem* item) {
        if (item == nullptr) return;
        const aVector2 s = item->GetStartPos();
        item->SetPos(aVector2{s.x + offset.x, s.y + offset.y}, false);
    };
    place(m_photoBack);
    for (const auto* list : {&m_photos, &m_selectedLooks, &m_doneLooks, &m_buttons}) {
        for (CSpyItem* item : *list) place(item);
    }
    place(m_menuButton);
    // Each entry starts without a pick: a picked item is put back and the check button hidden.
    ReleasePickedItem();
    m_fader.Clear();
    CloseMessage();
}

// ---- play

void CPresidioBarrack4_Bunks::Play(SoundSlot slot) const {
    // A slot whose sound was not found plays nothing.
    if (aSound* sound = m_bunkSounds[slot]) sound->play(false, -1.0f, -2.0f);
}

// Undoes ZoomUp: the item returns to its start zoom, at its start position shifted by the room
// position.
void CPresidioBarrack4_Bunks::PutBack(CSpyItem* item) const {
    const aVector2 s = item->GetStartPos();
    item->SetZoom(item->GetStartZoom(), false, true);
    item->SetPos(aVector2{s.x + m_pos.x, s.y + m_pos.y}, true);
}

void CPresidioBarrack4_Bunks::ZoomUp(CSpyItem* item) {
    // The centre is measured before the zoom. The new position is then set from the width and
    // height read after the zoom, so that measured centre is kept.
    const aVector2 centre = CentreOf(*item);
    item->SetZoom(aVector2{kHoverZoom, kHoverZoom}, false, true);
    item->SetPos(aVector2{centre.x - item->GetWidth() / 2.0f, centre.y - item->GetHeight() / 2.0f}, true);
}

void CPresidioBarrack4_Bunks::ReleasePickedItem() {
    // The check button is hidden even when nothing is picked.
    if (CSpyItem* check = CheckButton()) check->SetVisible(false);
    if (m_picked == nullptr) return;
    PutBack(m_picked);
    m_picked->SetFlashMode(0);
    m_picked = nullptr;
}

bool CPresidioBarrack4_Bunks::IsLooseItem(const CSpyItem* item) const {
    for (const BunkRecord& bunk : m_bunks) {
        if (std::find(bunk.items.begin(), bunk.items.end(), item) != bunk.items.end()) return true;
    }
    return false;
}

int32_t CPresidioBarrack4_Bunks::FrameMove(float dt, bool frozen) {
    // Fades and path reveals advance only while the room is active and not frozen; the other
    // checks here ignore the frozen flag.
    if (IsActive()) {
        if (!frozen) {
            m_fader.Update(dt);
            m_paths.Update(dt);
        }
        CSpyItem* check = CheckButton();
        // Once done, the check button is disabled, so no further presses land on it.
        if (m_done && check != nullptr && !check->IsDisabled()) check->SetDisabled(true);
        if (Visible(m_victim)) Services().ShowWidget(Widget::BackBtnPanel, true);
    }
    return CRoomBase::FrameMove(dt, frozen);
}

// Handles the mouse in numbered steps. Each step that uses a press returns without calling the
// base OnClick; a press or hover that no step takes ends in the base at step 7.
void CPresidioBarrack4_Bunks::OnClick(float dt) {
    CSpyItem* focused = m_focusedItem;
    const bool pressed = m_mouseClicked;
    // 1. Nothing of the bunk under the mouse, no bunk, or done.
    if (focused == nullptr || m_currentBunk < 0 || m_done) {
        // A press that is not on a part of the shown bunk drops the pick and its path.
        if (pressed && m_picked != nullptr) {
            ReleasePickedItem();
            m_paths.Clear();
            Play(SOUND_MENU_CLICK);
        }
        if (m_hovered != nullptr) {
            PutBack(m_hovered);
            m_hovered = nullptr;
        }
        // Without a pick, the path drawn on hover goes too. A pick kept with no press keeps its
        // path.
        if (m_picked == nullptr) m_paths.Clear();
        CRoomBase::OnClick(dt);
        return;
    }
    // 2. A loose item of the shown bunk: hovered or picked.
    for (BunkRecord& bunk : m_bunks) {
        if (bunk.index != m_currentBunk) continue;
        for (CSpyItem* item : bunk.items) {
            if (item != focused) continue;
            // Hovering draws a path only while nothing is picked, so a picked item's path is not
            // replaced by a hover.
            if (m_picked == nullptr) DrawPathTo(focused);
            if (pressed && focused != m_picked) {
                // Reached and pressed in one frame: the item hovered before goes back too.
                if (m_hovered != nullptr && m_hovered != focused) PutBack(m_hovered);
                // The previous pick goes back first, which also hides the check button until it is
                // shown again below.
                ReleasePickedItem();
                DrawPathTo(focused);
                ZoomUp(focused);
                focused->SetFlashMode(2);
                m_picked = focused;
                m_hovered = nullptr;
                Play(SOUND_SELECTED);
                if (CSpyItem* check = CheckButton()) {
                    check->SetVisible(true);
                    check->SetFlashMode(2);
                }
                return;
            }
            // A plain hover puts back the previous hovered item and zooms this one. The sound
            // plays only when the hovered item changes, so staying on one item plays it once.
            if (focused != m_picked && focused != m_hovered) {
                if (m_hovered != nullptr) PutBack(m_hovered);
                m_hovered = focused;
                ZoomUp(focused);
                Play(SOUND_MOUSE_OVER);
                break;
            }
        }
    }
    // 3.
    if (!pressed) {
        CRoomBase::OnClick(dt);
        return;
    }
    // 4. The pillow lifts once.
    for (BunkRecord& bunk : m_bunks) {
        // Only the shown bunk's pillow lifts, and only the first time. Later presses on it fall
        // through to the later steps.
        if (bunk.index != m_currentBunk || bunk.pillowLifted || bunk.pillowDown != focused) continue;
        m_fader.StartFade(bunk.pillowDown, 1, 0.0f);
        m_fader.StartFade(bunk.pillowUp, 0, 0.0f);
        focused->SetMagicStars(false);
        bunk.pillowLifted = true;
        Play(SOUND_PILLOW);
        return;
    }
    // 5. The check button.
    CSpyItem* check = CheckButton();
    if (check != nullptr && focused == check) {
        Play(SOUND_MENU_CLICK);
        bool matched = false;
        // A match needs three things: an item is picked, that item is the current photo's schema,
        // and it lies in the shown bunk.
        CSpyItem* schema = SchemaOf(m_currentPhoto);
        if (m_picked != nullptr && schema == m_picked) {
            for (const BunkRecord& bunk : m_bunks) {
                if (bunk.index == m_currentBunk &&
                    std::find(bunk.items.begin(), bunk.items.end(), m_picked) != bunk.items.end()) {
                    matched = true;
                }
            }
        }
        if (!matched) {
            Play(SOUND_WRONG);
            ShowMessage("BUNK_BAD_ITEM");
            m_paths.Clear();
            ReleasePickedItem();
            return;
        }
        Play(SOUND_CORRECT);
        // A match on photo 0 shows BUNK_ITEM_MATCH1.
        ShowMessage("BUNK_ITEM_MATCH" + std::to_string(m_currentPhoto + 1));
        const auto cur = static_cast<std::size_t>(m_currentPhoto);
        m_fader.StartFade(m_selectedLooks[cur], 1, 0.0f);
        m_fader.StartFade(m_photos[cur], 0, 0.0f);
        m_fader.StartFade(m_doneLooks[cur], 0, 0.0f);
        bool left = false;
        // The next current photo is the first by index that is not the one just matched and whose
        // done look is not visible.
        for (std::size_t i = 0; i < m_photoCount; ++i) {
            if (i == cur || m_doneLooks[i]->IsVisible()) continue;
            m_currentPhoto = static_cast<int32_t>(i);
            m_fader.StartFade(m_selectedLooks[i], 0, 0.0f);
            m_fader.StartFade(m_photos[i], 1, 0.0f);
            left = true;
            break;
        }
        ReleasePickedItem();
        m_paths.Clear();
        // When no unmatched photo is left, the room is done: the complete item shows, the solve
        // and back panels are hidden and solving is turned off.
        if (!left) {
            m_done = true;
            Show(m_complete, true);
            Services().ShowWidget(Widget::SolveBtnPanel, false);
            Services().ShowWidget(Widget::BackBtnPanel, false);
            m_propertys.canSolve = false;
            PlayRoomSound(m_foundClue);
        }
        return;
    }
    // 6. Another photo not yet matched becomes the selected one.
    for (std::size_t i = 0; i < m_photoCount; ++i) {
        // Only a plain photo item can be chosen, and only one that is not current and not yet
        // matched. The previous current photo's fades are started only when that photo is a valid
        // index.
        if (m_photos[i] != focused || static_cast<int32_t>(i) == m_currentPhoto || m_doneLooks[i]->IsVisible()) continue;
        const auto cur = static_cast<std::size_t>(m_currentPhoto);
        if (cur < m_photoCount) {
            m_fader.StartFade(m_selectedLooks[cur], 1, 0.0f);
            m_fader.StartFade(m_photos[cur], 0, 0.0f);
        }
        m_currentPhoto = static_cast<int32_t>(i);
        m_fader.StartFade(m_selectedLooks[i], 0, 0.0f);
        m_fader.StartFade(m_photos[i], 1, 0.0f);
        if (!m_paths.paths.empty()) {
            m_paths.Clear();
            if (m_picked != nullptr) DrawPathTo(m_picked);
        }
        Play(SOUND_CHANGE_PHOTO);
        return;
    }
    // 7.
    CRoomBase::OnClick(dt);
}

// Does nothing, not even the base Solve, when the room is not playable. After the base Solve a
// room already done stops here. Otherwise every photo shows both its plain item and its done look,
// every pillow counts as lifted, and Enter runs again so that bunk 3 opens with its pillow up.
void CPresidioBarrack4_Bunks::Solve() {
    if (!m_playable) return;
    CRoomBase::Solve();
    if (m_done) return;
    for (CSpyItem* item : m_photos) item->SetVisible(true);
    for (CSpyItem* item : m_doneLooks) item->SetVisible(true);
    for (CSpyItem* item : m_selectedLooks) item->SetVisible(false);
    for (BunkRecord& bunk : m_bunks) bunk.pillowLifted = true;
    m_done = true;
    m_paths.Clear();
    Enter(m_entryItem);
    Show(m_complete, true);
    Services().ShowWidget(Widget::BackBtnPanel, false);
    m_propertys.canSolve = false;
    PlayRoomSound(m_foundClue);
}

// The first call always gives BUNK_HINT1. After that, BUNK_HINT2 is given away from bunk 3. At
// bunk 3 the base hint points at the current schema item once the pillow is lifted, or at the
// pillow while it is down and visible; otherwise no hint is shown.
void CPresidioBarrack4_Bunks::ShowHint() {
    if (!m_firstHintGiven) {
        m_firstHintGiven = true;
        ShowMessage("BUNK_HINT1");
        return;
    }
    if (m_currentBunk != kSolvedBunk) {
        ShowMessage("BUNK_HINT2");
        return;
    }
    const auto bunk =
        std::find_if(m_bunks.begin(), m_bunks.end(), [](const BunkRecord& b) { return b.index == kSolvedBunk; });
    if (bunk == m_bunks.end()) return;
    if (bunk->pillowLifted) {
        UpdateHints();
        // UpdateHints runs before the item name is added to the first hint list that the base
        // ShowHint then uses.
        if (const CSpyItem* schema = SchemaOf(m_currentPhoto)) HintLists()[0].push_back(schema->GetKeyRef().GetItemName());
        CRoomBase::ShowHint();
    } else if (bunk->pillowDown->IsVisible()) {
        UpdateHints();
        HintLists()[0].push_back(bunk->pillowDown->GetKeyRef().GetItemName());
        CRoomBase::ShowHint();
    }
}

void CPresidioBarrack4_Bunks::RenderItems() {
    CRoomBase::RenderItems();
    // Paths are drawn after the items, so they lie on top, and they fade with the room's alpha.
    m_paths.Render(m_alpha);
}

// ---- the save block

aPayloadWriter& CPresidioBarrack4_Bunks::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    // LoadSelf reads these fields in this order: bunk, photo, done flag, fader, one lifted flag
    // per bunk record, hovered and picked refs, first-hint flag. The count of lifted flags follows
    // m_bunks as built from the current settings.
    CRoomBase::SaveSelf(system, out);
    out.writeInt(m_currentBunk);
    out.writeInt(m_currentPhoto);
    out.writeFlag(m_done);
    m_fader.Save(out, this);
    for (const BunkRecord& bunk : m_bunks) out.writeFlag(bunk.pillowLifted);
    SaveItemRef(out, m_hovered);
    SaveItemRef(out, m_picked);
    out.writeFlag(m_firstHintGiven);
    return out;
}

aPayloadReader& CPresidioBarrack4_Bunks::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    // Every field is read into a local and checked before any is stored, so a refused block
    // changes none of this room's state here.
    aPayloadReader block = TakePuzzleBlock(in);
    const int32_t bunk = block.readInt();
    const int32_t photo = block.readInt();
    const bool done = block.readFlag();
    // References must name items of this room.
    bool miss = false;
    // A reference that names another room, or an item this room lacks, reads as null and marks the
    // block bad.
    const cItemRefReader refs([this, &miss](const std::string& room, const std::string& item) -> CSpyItem* {
        CSpyItem* found = room == m_name ? m_items.FindItem(item) : nullptr;
        if (found == nullptr) miss = true;
        return found;
    });
    cItemFader fader;
    fader.Load(block, refs);
    std::vector<bool> lifted;
    // One flag is read for each bunk record of this run; reading stops once the block fails.
    for (std::size_t i = 0; i < m_bunks.size() && block.ok(); ++i) lifted.push_back(block.readFlag());
    CSpyItem* hovered = refs.ReadItemRef(block);
    CSpyItem* picked = refs.ReadItemRef(block);
    const bool firstHint = block.readFlag();
    // The fader's default speed and each entry's speed must be finite.
    bool finite = AllFinite({fader.m_defaultSpeed});
    for (const cItemFader::Entry& e : fader.GetEntries()) finite = finite && AllFinite({e.speed});
    const bool bunkKnown = bunk == -1 || std::any_of(m_bunks.begin(), m_bunks.end(),
                                                      [bunk](const BunkRecord& b) { return b.index == bunk; });
    // photo must index a playing photo. The value 0 is also kept when no photo plays, which
    // matches what Reset sets.
    const bool photoKnown = IndexIn(photo, m_photoCount) || (photo == 0 && m_photoCount == 0);
    // The hovered and picked items need only be loose items of some bunk, not necessarily of the
    // shown one.
    const bool itemsKnown = (hovered == nullptr || IsLooseItem(hovered)) && (picked == nullptr || IsLooseItem(picked));
    const bool valid = !miss && finite && bunkKnown && photoKnown && itemsKnown;
    if (!AcceptPuzzleBlock(*this, "CPresidioBarrack4_Bunks::LoadSelf", block, valid)) return in;
    m_currentBunk = bunk;
    m_currentPhoto = photo;
    m_done = done;
    m_fader = std::move(fader);
    for (std::size_t i = 0; i < m_bunks.size(); ++i) m_bunks[i].pillowLifted = lifted[i];
    m_hovered = hovered;
    m_picked = picked;
    m_firstHintGiven = firstHint;
    // Paths are not saved; later hovers and picks draw them again.
    m_paths.Clear();
    return in;
}
