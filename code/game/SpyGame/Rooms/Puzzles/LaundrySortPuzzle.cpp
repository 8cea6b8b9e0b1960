/*
 * Runs a laundry-sorting room: the settings name bins, the machine shows a bin's number, a garment
 * of one kind falls inside a clipped window, and the player carries that bin under it and then
 * sets the bin back on its own place. AfterLoadInit reads the settings once; each Reset rebuilds
 * the bins, kind queue and digit pictures through SetupPuzzle. m_roundState drives the play: 0
 * waits for the switch, 1 and 3 count down timers, 2 picks the next bin, 4 lets the garment fall,
 * and 6 means no bin is left. RenderCursorItem sets m_catchZone and m_binCursorDrawn, and
 * UpdateRound and RenderItems read them on the next frame. The save block is checked whole before
 * any of it is applied.
 */
#include "Rooms/Puzzles/LaundrySortPuzzle.h"

#include <algorithm>
#include <cmath>

#include "Dialogs/CInGameInterface.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "Rooms/Kit/cRoomTransform.h"
#include "cConvert.h"
#include "a_application.h"
#include "gfx/a_font.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "gui_server.h"
#include "items/CSpyItem.h"
#include "platform/pf_time.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_random.h"
#include "util/a_string.h"

namespace {

constexpr const char* kSettings = "LaundrySortPuzzleSettings";
constexpr uint32_t kLabelFlags = 21;
constexpr uint32_t kLabelColour = 0xFF000000u;
// Marker put into both digits once the room is won: RenderItems then shows "#N_DONE" instead of
// digit pictures, and LoadSelf accepts it only when both digits hold it.
constexpr int32_t kDoneDigit = 1980;
// The height of a bin's top band, through which a garment falls in.
constexpr int32_t kTopBand = 70;
// The most laundry kinds a room has pictures for.
constexpr int32_t kMaxKinds = 100;
// The most a garment's fall speed grows in a frame (units a second): at it a garment still takes
// more than half a second through a window of 200 units.
constexpr float kMaxSpeedGrowth = 20.0f;

// Looked up by index into m_laundrySounds, and Play indexes that array by Sound, so this order
// must follow the Sound values up to SOUND_TOTAL.
constexpr const char* kSoundNames[] = {"laundry_bin_put",       "laundry_bin_take",   "laundry_catch_error",
                                       "laundry_catch_success", "laundry_machine_off", "laundry_machine_on",
                                       "laundry_machine_working", "laundry_number_ding", "laundry_item_drop"};

// Saturating cast to 16 bits that truncates toward zero: -5.7 gives -5 and 40000 gives 32767,
// while NaN and anything at or below -32768 give INT16_MIN, because the first test fails for them.
int16_t trunc16(float v) {
    if (!(v > -32768.0f)) return INT16_MIN;
    if (v >= 32767.0f) return INT16_MAX;
    return static_cast<int16_t>(v);
}
// A negative size becomes 0. For example, a shrunk width of w - 8 for a 5-pixel picture gives an
// empty rectangle instead of a wrapped one.
uint16_t size16(int32_t v) { return static_cast<uint16_t>(std::clamp(v, 0, 65535)); }
// Clamps the position to int16 and the size to uint16 before Set, so makeRect(40000, 10, -3, 20)
// yields x 32767, y 10, width 0 and height 20.
aRect makeRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    aRect r;
    r.Set(static_cast<int16_t>(std::clamp(x, -32768, 32767)), static_cast<int16_t>(std::clamp(y, -32768, 32767)),
          size16(w), size16(h));
    return r;
}

}  // namespace

// Reset later replaces this with m_hasContent, so a room without usable settings stops offering
// Solve once a game starts.
CLaundrySortPuzzle::CLaundrySortPuzzle() { m_propertys.canSolve = true; }

CLaundrySortPuzzle::~CLaundrySortPuzzle() = default;

void CLaundrySortPuzzle::Play(Sound sound) const {
    // A sound the room lacks is null and is skipped without a message; the false first argument
    // plays it once, unlike the looping working sound in Enter.
    if (aSound* s = m_laundrySounds[sound]) s->play(false, -1.0f, -2.0f);
}

// ---- set-up

void CLaundrySortPuzzle::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    // The sounds and settings are read only once the base has brought the room to ROOM_INITED.
    if (m_state != ROOM_INITED) return;
    for (int i = 0; i < SOUND_TOTAL; ++i) m_laundrySounds[i] = GetSound(kSoundNames[i]);
    // The settings name the bins, the machine's digits and the laundry: without them (without the
    // bins' numbers) there is no sorting. Looked at once, at the load; every new game's set-up then
    // reads them again. A key that only names the room's own items, pictures, window, speeds or font
    // is the room's shipped one where the section leaves it out.
    cRoomValues values(*this, m_roomIni);
    // The first answer only says whether the section can be read; Playable after all the reads
    // below gives the final word.
    m_hasContent = values.Content(kSettings);
    if (m_hasContent) {
        values.Section(kSettings, {{"BinPrefix", "BIN"},
                                   {"BinNumberPrefix", "NUM"},
                                   {"BinItemPrefix", "CONT"},
                                   {"NumbersPrefix", "num"},
                                   {"ItemsPrefix", "item"},
                                   {"ItemsCount", "3"},
                                   {"ClipRect", "80 80 180 220"},
                                   {"StartItemSpeed", "1.5"},
                                   {"FinalItemSpeed", "3"},
                                   {"FontBinLabel", "main"},
                                   {"FontSize", "1"}});
        m_binPrefix = values.ItemPrefix("BinPrefix", "BIN");
        m_binNumberPrefix = values.ItemPrefix("BinNumberPrefix", "NUM");
        // A bin's content item is only where its content is shown: a bin without one shows it at its label.
        m_binItemPrefix = values.ItemPrefix("BinItemPrefix", "CONT");
        // The digits and the laundry are pictures of the room named by their prefix and a number:
        // the machine's ten digits 0 to 9, the laundry's kinds from 0 on.
        m_numbersPrefix = values.PicturePrefix("NumbersPrefix", "num", Need::Content, 0, 10);
        m_itemsPrefix = values.PicturePrefix("ItemsPrefix", "item", Need::Content, 0, 1);
        // Without a usable count the room takes the laundry pictures it has; a speed growth that
        // lets a garment through the window in a few frames, or never, keeps its default.
        int32_t pictures = 0;
        // Counts consecutive laundry pictures from 0 and stops at the first gap or at kMaxKinds:
        // with item0, item1 and item2 present and item3 missing it counts 3. That count is the
        // fallback for ItemsCount.
        while (!m_itemsPrefix.empty() && pictures < kMaxKinds && RoomImage(m_itemsPrefix + string_fromInt(pictures)) != nullptr) {
            ++pictures;
        }
        // Kept within 1 to kMaxKinds; SetupPuzzle then needs every picture from 0 up to this count
        // minus one.
        m_itemsCount = values.Int("ItemsCount", pictures, 1, kMaxKinds);
        m_clipSetting = values.Rect("ClipRect", aRect{});
        // Despite their names, both values are the per-frame growth of the fall speed. UpdateRound
        // blends between them as the bins run out.
        m_startItemSpeed = values.Float("StartItemSpeed", 1.0f, kAboveZero, kMaxSpeedGrowth);
        m_finalItemSpeed = values.Float("FinalItemSpeed", 1.0f, kAboveZero, kMaxSpeedGrowth);
        // The bins are what the room is played with: each a bin item of the room by its name.
        const auto bins = [this](const std::string& list) {
            std::vector<std::string> names;
            aOptionsFile::parseList(list, names);
            return !names.empty() && std::all_of(names.begin(), names.end(), [this](const std::string& n) {
                return m_items.HasItem(m_binPrefix + n);
            });
        };
        // The checked list becomes m_binNames in its written order, and that order gives each
        // bin's index in SetupPuzzle.
        aOptionsFile::parseList(values.Name("Bins", "", Need::Content, ValueKind::Other, "bin of the room", bins),
                                m_binNames);
        m_labelFontName = values.Font("FontBinLabel", "main");
        m_fontSize = values.Float("FontSize", 1.0f, kAboveZero, 64.0f);
        m_hasContent = values.Playable();
    }
}

void CLaundrySortPuzzle::Reset() {
    // Before the room is inited there is nothing to reset.
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    // Fade marks and machine flags are cleared first, so a new game starts with the machine idle,
    // even in a room without content.
    m_errorMarks.clear();
    m_machineStarting = false;
    m_machineRunning = false;
    if (m_interface != nullptr) m_interface->panel.SetHintsEnabled(false);
    // A new game in the same room object offers Solve again, where the room can be played.
    m_propertys.canSolve = m_hasContent;
    if (!m_hasContent) return;
    // A failed set-up is only logged. m_setUp then stays false, so the room's frame logic, clicks,
    // cursor drawing and save state all act as if nothing were set up.
    if (!SetupPuzzle()) log_printf("%s(). Room '%s', %s", "CLaundrySortPuzzle::Reset", m_name.c_str(), "Init error...");
}

const aImage* CLaundrySortPuzzle::RoomImage(const std::string& name) const {
    aImageManager* images = Images();
    // Checks the room has the picture before fetching it, so callers can test whether a picture
    // exists by comparing the result with null.
    if (images == nullptr || !images->HasImage(name.c_str(), m_name.c_str())) return nullptr;
    return images->GetImage(name.c_str(), m_name.c_str());
}

void CLaundrySortPuzzle::SetupFailed(const std::string& why) const {
    // Logs under SetupPuzzle's name because every failure it reports is found there.
    log_printf("%s(). Room '%s', %s", "CLaundrySortPuzzle::SetupPuzzle", m_name.c_str(), why.c_str());
}

bool CLaundrySortPuzzle::SetupPuzzle() {
    // 1.
    // The window the laundry falls in, where the settings put it; placing the room moves it.
    m_clipRect = m_clipSetting;
    // -1 means none for the held bin, both digits, the target bin and the falling kind. State 0
    // waits for the switch.
    m_setUp = m_won = m_binCursorDrawn = m_binFull = false;
    m_catchable = true;
    m_binOnCursor = m_tensDigit = m_unitsDigit = m_targetBin = m_fallingKind = -1;
    m_roundState = 0;
    m_pointsPlaced = false;
    // The items the play uses every frame, looked up once.
    m_switch0 = m_items.FindItem("#N_SWITCH_0");
    m_switch1 = m_items.FindItem("#N_SWITCH_1");
    m_item0 = m_items.FindItem("#N_ITEM0");
    m_cover = m_items.FindItem("#N_NAKLADKA");
    m_frontCover = m_items.FindItem("#N_FNAKL");
    m_pickMask = m_items.FindItem("#N_PICKMASK");
    m_binCursor = GetItem("#N_BIN_CURSOR");
    m_binCursorBack = m_items.FindItem("#N_BIN_CURSOR_BACK");
    m_doneItem = m_items.FindItem("#N_DONE");
    m_completeItem = m_items.FindItem("PUZZLE_COMPLETE");
    // Without the cover no garment ever falls, without the catch zone none is ever caught.
    if (m_cover == nullptr) SetupFailed("no item #N_NAKLADKA: no garment falls");
    if (m_pickMask == nullptr) SetupFailed("no item #N_PICKMASK: no garment can be caught");
    m_coverImage = RoomImage("#N_NAKLADKA");
    m_frontCoverImage = RoomImage("#N_FNAKL");
    // 2.
    m_errorImage = nullptr;
    // The error mark's picture is the one named by "#N_ERROR"'s item name. Without it every
    // AddFadeImage call draws nothing.
    if (const CSpyItem* error = m_items.FindItem("#N_ERROR")) m_errorImage = RoomImage(error->GetKeyRef().GetItemName());
    // 3.
    m_bins.clear();
    m_binOrder.clear();
    m_kindQueue.clear();
    m_numberImages.clear();
    m_itemImages.clear();
    if (m_hasContent) {
        // 4. The settings were read at the load.
        const std::string& itemsPrefix = m_itemsPrefix;
        // 5.
        CSpyItem* tens = GetItem("#N_CNUM0");
        CSpyItem* units = GetItem("#N_CNUM1");
        // Both machine digits are drawn at these start positions; SetPos moves them by the room's
        // position once.
        if (tens == nullptr || units == nullptr) return false;
        m_tensX = tens->GetStartPos().x;
        m_tensY = tens->GetStartPos().y;
        m_unitsX = units->GetStartPos().x;
        m_unitsY = units->GetStartPos().y;
        // 6.
        for (int n = 0; n < 10; ++n) {
            if (const aImage* digit = RoomImage(m_numbersPrefix + string_fromInt(n))) m_numberImages.push_back(digit);
        }
        // Digit d is drawn with m_numberImages[d], so all ten must be present with none missing in
        // between.
        if (m_numberImages.size() != 10) {
            SetupFailed("the machine needs ten digit pictures");
            return false;
        }
        // 7.
        for (int32_t n = 0; n < m_itemsCount; ++n) {
            const aImage* kind = RoomImage(itemsPrefix + string_fromInt(n));
            if (kind == nullptr) break;
            m_itemImages.push_back(kind);
        }
        // One gap fails the set-up: with a count of 3 and picture 1 missing, only one picture is
        // kept and 1 differs from 3.
        if (m_itemsCount < 0 || m_itemImages.size() != static_cast<size_t>(m_itemsCount)) {
            SetupFailed("a laundry picture is missing");
            return false;
        }
        // 8.
        const std::vector<std::string>& names = m_binNames;
        // Guards the modulo just below against a count of zero.
        if (!names.empty() && m_itemsCount <= 0) {
            SetupFailed("bins without laundry kinds (ItemsCount)");
            return false;
        }
        // 9.
        for (size_t i = 0; i < names.size(); ++i) m_kindQueue.push_back(static_cast<int32_t>(i % static_cast<size_t>(m_itemsCount)));
        // Seeded from the clock, so each game deals its kinds and bin order differently.
        a_srand(platform::tickMs());
        RandomShuffle(m_kindQueue);
        // 10.
        for (size_t i = 0; i < names.size(); ++i) {
            auto bin = std::make_shared<sBin>();
            bin->index = static_cast<int32_t>(i);
            bin->name = names[i];
            // The label is the name widened char by char into a 16-bit string for the font.
            bin->label.assign(names[i].begin(), names[i].end());
            m_binOrder.push_back(bin->index);
            // A bin's label is drawn at its number item's start position, and the set-up fails
            // without that item.
            CSpyItem* number = GetItem(m_binNumberPrefix + names[i]);
            if (number == nullptr) return false;
            bin->numberX = number->GetStartPos().x;
            bin->numberY = number->GetStartPos().y;
            // A bin without its content item shows its content at its label.
            const CSpyItem* content = m_items.FindItem(m_binItemPrefix + names[i]);
            const aVector2 at = content != nullptr ? content->GetStartPos() : number->GetStartPos();
            bin->contentX = at.x;
            bin->contentY = at.y;
            // A bin that cannot be taken would never let its rounds end.
            bin->binItem = GetItem(m_binPrefix + names[i]);
            if (bin->binItem == nullptr) {
                SetupFailed("bin '" + names[i] + "' has no bin item");
                return false;
            }
            // The plate is optional: DrawImageAt skips a null item or picture.
            bin->plateItem = m_items.FindItem("#N_NBIN" + names[i]);
            if (bin->plateItem != nullptr) bin->plateImage = RoomImage(bin->plateItem->GetKeyRef().GetItemName());
            m_bins.push_back(std::move(bin));
        }
        // 11.
        GUI::Server* gui = GUI::Server::getSingletonPtr();
        // Without this font RenderItems draws no bins' contents, plates or labels at all, since
        // its whole bin loop needs it.
        m_labelFont = gui != nullptr && !m_labelFontName.empty() ? gui->GetFont(m_labelFontName) : nullptr;
        // 12.
        CSpyItem* back = GetItem("#N_BIN_CURSOR_BACK");
        CSpyItem* text = GetItem("#N_CBIN_TEXT");
        CSpyItem* item = GetItem("#N_CBIN_ITEM");
        if (back == nullptr || text == nullptr || item == nullptr) return false;
        // Label and content offsets are taken from the cursor's back item, so RenderCursorItem can
        // place them at the cursor. A back item at (100,200) and a text item at (130,210) give a
        // label offset of (30,10).
        const aVector2 origin = back->GetStartPos();
        m_labelOffsetX = text->GetStartPos().x - origin.x;
        m_labelOffsetY = text->GetStartPos().y - origin.y;
        m_contentOffsetX = item->GetStartPos().x - origin.x;
        m_contentOffsetY = item->GetStartPos().y - origin.y;
    }
    // 13.
    const int32_t shuffles = a_rand() % 19 + 1;
    for (int32_t i = 0; i < shuffles; ++i) RandomShuffle(m_binOrder);
    // 14.
    m_setUp = true;
    return true;
}

// Linear search by index; -1 or an unknown index gives null, and every caller checks for that.
CLaundrySortPuzzle::sBin* CLaundrySortPuzzle::FindBin(int32_t index) const {
    for (const auto& bin : m_bins) {
        if (bin->index == index) return bin.get();
    }
    return nullptr;
}

void CLaundrySortPuzzle::AddFadeImage(const aImage* image, float x, float y, float alpha, float target, float rate,
                                      float scale) {
    // A missing picture makes no mark at all. That is why RenderErrorMarks can dereference every
    // stored picture without a check.
    if (image == nullptr) return;
    auto mark = std::make_shared<sFadeImage>();
    mark->alpha = alpha;
    mark->target = target;
    mark->rate = rate;
    mark->scale = scale;
    mark->x = x;
    mark->y = y;
    mark->image = image;
    m_errorMarks.push_back(std::move(mark));
}

// ---- play

void CLaundrySortPuzzle::Enter(CSpyItem* entryItem) {
    CRoomBase::Enter(entryItem);
    // StopSounds stops the working loop, so a return to the room while the machine runs has to
    // start it again.
    if (m_machineRunning && m_laundrySounds[MACHINE_WORKING] != nullptr) {
        m_laundrySounds[MACHINE_WORKING]->play(true, -1.0f, -2.0f);
    }
}

void CLaundrySortPuzzle::StopSounds() {
    CRoomBase::StopSounds();
    if (m_laundrySounds[MACHINE_WORKING] != nullptr) m_laundrySounds[MACHINE_WORKING]->stop();
}

int32_t CLaundrySortPuzzle::FrameMove(float dt, bool frozen) {
    if (IsActive() && !frozen) {
        // 1. The error marks fade towards their target; a faded one goes.
        for (auto it = m_errorMarks.begin(); it != m_errorMarks.end();) {
            sFadeImage& mark = **it;
            // Alpha moves toward its target by rate per second and is clamped there exactly. At
            // rate 2 a mark starting at 1 reaches 0 in half a second and is erased in that frame;
            // a mark with a target above zero is never erased.
            if (mark.alpha != mark.target) {
                const float step = mark.rate * dt;
                mark.alpha = mark.alpha < mark.target ? std::min(mark.alpha + step, mark.target)
                                                      : std::max(mark.alpha - step, mark.target);
            }
            it = mark.alpha == 0.0f ? m_errorMarks.erase(it) : std::next(it);
        }
        if (m_setUp) {
            // 2. The timers of the machine's start and of the number shown.
            if (m_roundState == 1 || m_roundState == 3) {
                if (m_timer > 0.0f) {
                    m_timer -= dt;
                } else if (m_roundState == 1) {
                    m_roundState = 2;
                } else {
                    m_roundState = 4;
                    Play(ITEM_DROP);
                }
            }
            // 3. The working loop follows the start sound.
            aSound* on = m_laundrySounds[MACHINE_ON];
            // The loop starts only after the start sound has finished. Without a start sound,
            // m_machineStarting never clears and the room never counts the machine as running.
            if (m_machineStarting && on != nullptr && !on->isPlaying()) {
                m_machineStarting = false;
                if (aSound* working = m_laundrySounds[MACHINE_WORKING]) working->play(true, -1.0f, -2.0f);
                m_machineRunning = true;
            }
            // 4.
            UpdateRound(dt);
        }
    }
    return CRoomBase::FrameMove(dt, frozen);
}

const aImage* CLaundrySortPuzzle::KindImage(int32_t kind) const {
    // Null for -1 or any kind beyond the loaded pictures.
    return IndexIn(kind, m_itemImages.size()) ? m_itemImages[static_cast<size_t>(kind)] : nullptr;
}
// Zero size when no kind is falling, which makes every catch rectangle empty.
int32_t CLaundrySortPuzzle::FallingWidth() const {
    const aImage* image = KindImage(m_fallingKind);
    return image != nullptr ? image->GetWidth() : 0;
}
int32_t CLaundrySortPuzzle::FallingHeight() const {
    const aImage* image = KindImage(m_fallingKind);
    return image != nullptr ? image->GetHeight() : 0;
}

// State 2 sets up the next round and state 4 moves the garment; every other state does nothing
// here.
void CLaundrySortPuzzle::UpdateRound(float dt) {
    if (m_roundState == 2) {
        // Reseeded each round, so the reshuffles below depend on when the round starts.
        a_srand(platform::tickMs());
        if (m_binOrder.empty()) {
            m_targetBin = -1;
            m_roundState = 6;
            // The last bin was put back in the very frame of its catch: nothing is left to put back.
            const bool allFilled = std::all_of(m_bins.begin(), m_bins.end(), [](const auto& bin) { return bin->filled; });
            // Winning here needs every bin filled and nothing held. Otherwise the win comes when
            // the last full bin is set back in OnClickWithCursorItem, which checks for state 6.
            if (!m_won && !m_bins.empty() && allFilled && !m_binFull && m_binOnCursor < 0) Win();
            return;
        }
        // The target is always the front of the order, which is why a catch and a miss both remove
        // the front entry.
        m_targetBin = m_binOrder.front();
        m_fallingKind = -1;
        if (!m_kindQueue.empty()) {
            m_fallingKind = m_kindQueue.front();
            // The kinds cycle: a queue of [2,0,1] gives kind 2 and becomes [0,1,2].
            std::rotate(m_kindQueue.begin(), m_kindQueue.begin() + 1, m_kindQueue.end());
        }
        const sBin* bin = FindBin(m_targetBin);
        const int32_t n = bin != nullptr ? string_atol(bin->name.c_str()) : -1;
        // Kind 1 is the twenty-two's, where the room has a kind 1.
        if (n == 22 && m_itemsCount > 1) m_fallingKind = 1;
        // The digits come from the bin's name read as a number: "22" gives 2 and 2, "7" gives 0
        // and 7, and "105" gives 0 and 5.
        m_tensDigit = n >= 0 ? (n / 10) % 10 : -1;
        m_unitsDigit = n >= 0 ? n % 10 : -1;
        if (m_item0 != nullptr) {
            const aVector2 start = m_item0->GetStartPos();
            // The garment starts at the centre of "#N_ITEM0", in screen terms, since its start
            // position is offset by the room's position.
            m_garmentX = start.x + m_pos.x + m_item0->GetWidth() / 2.0f;
            m_garmentY = start.y + m_pos.y + m_item0->GetHeight() / 2.0f;
        }
        // p is the share of bins already done, and max guards against a division by zero. With 4
        // bins and 3 left, p is 0.25; a start speed of 1.5 and a final one of 3 give a growth of
        // 1.875 and a number shown for 1.875 seconds.
        const float p = 1.0f - static_cast<float>(m_binOrder.size()) / static_cast<float>(std::max<size_t>(m_bins.size(), 1));
        m_speedGrowth = m_startItemSpeed + p * (m_finalItemSpeed - m_startItemSpeed);
        m_timer = 2.0f - 0.5f * p;
        // Each round falls from speed 1, and both the catch and the single error mark are allowed
        // again.
        m_fallSpeed = 1.0f;
        m_catchable = true;
        m_markAllowed = true;
        m_roundState = 3;
        Play(NUMBER_DING);
        return;
    }
    // Only a falling garment moves, and the fall needs the cover to know where it ends.
    if (m_roundState != 4 || m_cover == nullptr) return;
    // 2. The speed grows once per frame, whatever the frame's length.
    m_garmentY += dt * m_fallSpeed;
    // For example, with a growth of 2 the speed is 1 in the first frame and 21 after ten frames,
    // whatever the frame length.
    m_fallSpeed += m_speedGrowth;
    // 3.
    const float limit = m_cover->GetPos().y + m_cover->GetHeight() / 2.0f;
    // 4. The catch tests against the bin on the cursor.
    const int32_t w = FallingWidth(), h = FallingHeight();
    const aRect cloth =
        makeRect(trunc16(m_garmentX - static_cast<float>(w / 2)), trunc16(m_garmentY - static_cast<float>(h / 2)), w, h);
    // m_catchZone and m_binCursorDrawn come from the last RenderCursorItem, so a catch is only
    // possible while a held bin was drawn with the mouse over the pick mask.
    if (m_binCursorDrawn && m_cursorItem != nullptr && m_catchZone) {
        const aVector2 at = m_cursorItem->GetPos();
        const aRect bin =
            makeRect(trunc16(at.x), trunc16(at.y), m_cursorItem->GetRoundedWidth(), m_cursorItem->GetRoundedHeight());
        // A catch needs the garment, shrunk by 4 pixels on each side, to lie at least 85% inside
        // the bin's 70-pixel top band in both directions. A 60×60 garment shrinks to 52×52 and
        // needs a 44×44 overlap.
        const aRect top = makeRect(bin.x, bin.y, bin.width, kTopBand);
        const aRect shrunk = makeRect(cloth.x + 4, cloth.y + 4, w - 8, h - 8);
        const aRect inside = top.Intersect(shrunk);
        const float clothCentreX = cloth.x + cloth.width / 2, clothCentreY = cloth.y + cloth.height / 2;
        if (m_catchable && inside.width >= static_cast<int32_t>(0.85f * shrunk.width) &&
            inside.height >= static_cast<int32_t>(0.85f * shrunk.height) && m_targetBin == m_binOnCursor) {
            Play(CATCH_SUCCESS);
            m_binFull = true;
            m_heldKind = m_fallingKind;
            m_roundState = 2;
            m_catchable = false;
            // The caught bin leaves the order. While more than three remain, the rest are
            // reshuffled, so the next target cannot be guessed until the last three.
            if (!m_binOrder.empty()) m_binOrder.erase(m_binOrder.begin());
            if (m_binOrder.size() > 3) RandomShuffle(m_binOrder);
            // A caught garment has not fallen past, whatever the limit says.
            return;
        }
        // A bin that already holds a garment and is not the target gives an error when it touches
        // the garment. The garment falls on but can no longer be caught.
        if (m_catchable && RectIntersects(bin, cloth) && m_binFull && m_targetBin != m_binOnCursor) {
            Play(CATCH_ERROR);
            AddFadeImage(m_errorImage, clothCentreX, clothCentreY, 1.0f, 0.0f, 2.0f, 1.1f);
            m_catchable = false;
        }
        // Touching the bin's side below the band spoils the catch. The mark and sound come at most
        // once per round, through m_markAllowed.
        const aRect side = makeRect(bin.x, bin.y + kTopBand, bin.width, bin.height - kTopBand);
        if (m_catchable && RectIntersects(cloth, side)) {
            m_catchable = false;
            if (m_markAllowed) {
                AddFadeImage(m_errorImage, clothCentreX, clothCentreY, 1.0f, 0.0f, 2.0f, 1.1f);
                m_markAllowed = false;
                Play(CATCH_ERROR);
            }
        }
    }
    // 5. Fallen past: the bin comes up again later.
    if (m_garmentY >= limit) {
        // A missed bin goes to the back after the rest are reshuffled: [2,0,1,3,4] becomes a
        // shuffle of [0,1,3,4] followed by 2. This also happens after an error already made the
        // garment uncatchable.
        if (!m_binOrder.empty()) {
            const int32_t missed = m_binOrder.front();
            m_binOrder.erase(m_binOrder.begin());
            if (m_binOrder.size() > 3) RandomShuffle(m_binOrder);
            m_binOrder.push_back(missed);
        }
        AddFadeImage(m_errorImage, m_garmentX, m_garmentY, 1.0f, 0.0f, 2.0f, 1.1f);
        m_roundState = 2;
        Play(CATCH_ERROR);
    }
}

void CLaundrySortPuzzle::OnClick(float dt) {
    if (m_setUp && m_focusedItem != nullptr && m_mouseClicked) {
        for (const auto& bin : m_bins) {
            // Only an unfilled bin can be taken: its item hides and the bin cursor takes its
            // place. Filled bins fall through to the other clicks.
            if (bin->binItem != m_focusedItem || bin->filled) continue;
            if (m_binCursor != nullptr) {
                bin->binItem->SetVisible(false);
                m_binOnCursor = bin->index;
                SetCursorItem(m_binCursor, m_binCursor, nullptr);
            }
            Play(BIN_TAKE);
            return;
        }
        // The switch works only before the first round. It flips its pictures, arms a one-second
        // timer that leads to state 2, and starts the machine sound.
        if (m_roundState == 0 && m_focusedItem->IsNamed("#N_SWITCH_0")) {
            if (m_switch0 != nullptr && m_switch1 != nullptr) {
                m_switch0->SetMagicStars(false);
                m_switch0->SetVisible(false);
                m_switch1->SetVisible(true);
            }
            m_timer = 1.0f;
            m_roundState = 1;
            Play(MACHINE_ON);
            m_machineStarting = true;
            return;
        }
    }
    CRoomBase::OnClick(dt);
}

CLaundrySortPuzzle::sBin* CLaundrySortPuzzle::PutHeldBinBack() {
    // Empties the cursor, shows the held bin's item at its place again and returns that bin, or
    // null when none was held.
    sBin* bin = FindBin(m_binOnCursor);
    SetCursorItem(nullptr, nullptr, nullptr);
    m_binOnCursor = -1;
    if (bin != nullptr && bin->binItem != nullptr) bin->binItem->SetVisible(true);
    m_binCursorDrawn = false;
    return bin;
}

void CLaundrySortPuzzle::OnClickWithCursorItem(float dt) {
    if (m_cursorItem != nullptr && m_setUp && m_mouseClicked && m_cursorItem == m_binCursor) {
        const sBin* place = nullptr;
        for (const auto& bin : m_bins) {
            if (bin->binItem == nullptr) continue;
            const aRect r = GetItemObjectRect(bin->binItem);
            // Finds the bin whose item rectangle holds the mouse, with the right and bottom edges
            // excluded.
            if (m_mouseX >= r.x && m_mouseX < r.x + r.width && m_mouseY >= r.y && m_mouseY < r.y + r.height) {
                place = bin.get();
                break;
            }
        }
        // A held bin goes back only onto its own place; a click anywhere else goes to the base
        // handler.
        if (place != nullptr && place->index == m_binOnCursor) {
            sBin* bin = PutHeldBinBack();
            Play(BIN_PUT);
            // A bin carrying a caught garment becomes filled with that kind, and it cannot be
            // taken again. If no bins were left to call, this last put-back wins the room.
            if (m_binFull && bin != nullptr) {
                bin->filled = true;
                bin->kind = m_heldKind;
                m_binFull = false;
                if (m_roundState == 6) Win();
            }
            return;
        }
    }
    CRoomBase::OnClickWithCursorItem(dt);
}

void CLaundrySortPuzzle::Finish() {
    // The done marker in both digits makes RenderItems show "#N_DONE" instead of digits.
    m_tensDigit = m_unitsDigit = kDoneDigit;
    m_won = true;
    if (m_completeItem != nullptr) m_completeItem->SetVisible(true);
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    if (aSound* working = m_laundrySounds[MACHINE_WORKING]) working->stop();
    m_machineRunning = false;
    Play(MACHINE_OFF);
}

void CLaundrySortPuzzle::Win() {
    // The switch goes back to its off picture before the shared ending.
    if (m_switch0 != nullptr && m_switch1 != nullptr) {
        m_switch0->SetVisible(true);
        m_switch1->SetVisible(false);
    }
    Finish();
}

void CLaundrySortPuzzle::Solve() {
    // Without its settings the room has no bins to fill.
    if (!m_hasContent) return;
    // The base runs first; a room already won then does nothing more.
    CRoomBase::Solve();
    if (m_won) return;
    // A bin on the cursor goes back to its place first, so that it is seen among the filled ones.
    if (m_cursorItem != nullptr && m_cursorItem == m_binCursor) {
        PutHeldBinBack();
        m_binFull = false;
    }
    for (const auto& bin : m_bins) {
        bin->filled = true;
        // Each bin gets a random kind, cast unsigned so the modulo is never negative; bin "22"
        // gets kind 1, as in the rounds.
        bin->kind = m_itemsCount > 0 ? static_cast<int32_t>(static_cast<uint32_t>(a_rand()) % static_cast<uint32_t>(m_itemsCount)) : -1;
        if (bin->name == "22" && m_itemsCount > 1) bin->kind = 1;
    }
    // An empty order and state 6 keep UpdateRound from starting another round.
    m_binOrder.clear();
    m_roundState = 6;
    if (m_switch0 != nullptr && m_switch1 != nullptr) {
        m_switch0->SetMagicStars(false);
        m_switch0->SetVisible(true);
        m_switch1->SetVisible(false);
    }
    Finish();
}

void CLaundrySortPuzzle::SetPos(const aVector2& pos, const aRect* view) {
    CRoomBase::SetPos(pos, view);
    // The room's position is added only once per set-up: SetupPuzzle clears m_pointsPlaced, and
    // LoadSelf sets it because the saved points already include the position.
    if (m_pointsPlaced || !m_setUp) return;
    m_pointsPlaced = true;
    for (const auto& bin : m_bins) {
        bin->numberX += pos.x;
        bin->numberY += pos.y;
        bin->contentX += pos.x;
        bin->contentY += pos.y;
    }
    m_tensX += pos.x;
    m_tensY += pos.y;
    m_unitsX += pos.x;
    m_unitsY += pos.y;
    // Saturated and in 64 bits: a room placed beyond an int's range (a damaged save's place) wraps
    // the clip in its 16 bits instead of overflowing.
    m_clipRect.x = static_cast<int16_t>(m_clipRect.x + int64_t{c_truncSat<int32_t>(pos.x)});
    m_clipRect.y = static_cast<int16_t>(m_clipRect.y + int64_t{c_truncSat<int32_t>(pos.y)});
}

// ---- drawing

void CLaundrySortPuzzle::DrawImageCentred(const aImage* image, float x, float y) const {
    if (image == nullptr) return;
    // Centres the picture on x and y by its own width and height.
    image->DrawWhole(aVector2{x - static_cast<float>(image->GetWidth()) / 2.0f, y - static_cast<float>(image->GetHeight()) / 2.0f});
}

void CLaundrySortPuzzle::DrawImageAt(const aImage* image, const CSpyItem* at) const {
    if (image != nullptr && at != nullptr) image->DrawWhole(at->GetPos());
}

void CLaundrySortPuzzle::SetLabelFont() const {
    if (m_labelFont == nullptr) return;
    // The font's size and colour are set before each batch of labels, since nothing here keeps its
    // own copy of them.
    m_labelFont->setSize(m_fontSize);
    m_labelFont->setColor(kLabelColour);
}

void CLaundrySortPuzzle::DrawLabel(const std::u16string& label, float x, float y) const {
    if (m_labelFont != nullptr) m_labelFont->drawText(x, y, label, kLabelFlags);
}

void CLaundrySortPuzzle::DrawFallingPiece() {
    if (m_roundState != 4) return;
    const aImage* image = KindImage(m_fallingKind);
    aGraphServer* gs = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    if (image == nullptr || gs == nullptr) return;
    // The window clips the garment, and the room's own clip still holds: it never shows past the room.
    const aRect kept = gs->getViewport();
    // The old viewport is restored after the draw, so the clip holds for the garment alone.
    gs->setViewport(m_clipRect.Intersect(kept));
    image->DrawWhole(aVector2{m_garmentX - static_cast<float>(image->GetWidth() / 2),
                              m_garmentY - static_cast<float>(image->GetHeight() / 2)});
    gs->setViewport(kept);
}

void CLaundrySortPuzzle::RenderErrorMarks() const {
    for (const auto& mark : m_errorMarks) {
        // Alpha is mapped to 0 to 255 with rounding: 0.5 gives 128, and NaN or anything at or
        // below 0 gives 0. The colour keeps white and only carries that alpha.
        const uint32_t alpha = mark->alpha >= 1.0f ? 255u : !(mark->alpha > 0.0f) ? 0u
                                                                               : static_cast<uint32_t>(mark->alpha * 255.0f + 0.5f);
        const uint32_t colour = alpha << 24 | 0x00FFFFFFu;
        const aImage& image = *mark->image;
        if (mark->scale > 0.0f) {
            // A mark shrinks as it fades and stays centred: a scale of 1.1 at alpha 0.5 draws it
            // at 0.55 size.
            const float z = mark->scale * mark->alpha;
            const aVector2 zoom{z, z};
            image.DrawWhole(aVector2{mark->x - static_cast<float>(image.GetWidth()) * z / 2.0f,
                                     mark->y - static_cast<float>(image.GetHeight()) * z / 2.0f},
                            colour, &zoom);
        } else {
            image.DrawWhole(aVector2{mark->x, mark->y}, colour);
        }
    }
}

void CLaundrySortPuzzle::RenderItems() {
    CRoomBase::RenderItems();
    // 2. The bins at their places.
    if (m_labelFont != nullptr && m_setUp) {
        SetLabelFont();
        for (const auto& bin : m_bins) {
            // The held bin's item is hidden, so it is skipped here and RenderCursorItem draws its
            // content and label instead.
            if (bin->binItem == nullptr || !bin->binItem->IsVisible()) continue;
            if (bin->filled) DrawImageCentred(KindImage(bin->kind), bin->contentX, bin->contentY);
            DrawImageAt(bin->plateImage, bin->plateItem);
            DrawLabel(bin->label, bin->numberX, bin->numberY);
        }
    }
    // 3. The machine's number.
    if (m_setUp && m_tensDigit >= 0 && m_unitsDigit >= 0) {
        // The done marker shows "#N_DONE" once; a digit of -1 draws nothing.
        if (m_tensDigit == kDoneDigit && m_unitsDigit == kDoneDigit) {
            if (m_doneItem != nullptr && !m_doneItem->IsVisible()) m_doneItem->SetVisible(true);
        } else if (m_tensDigit < static_cast<int32_t>(m_numberImages.size()) &&
                   m_unitsDigit < static_cast<int32_t>(m_numberImages.size())) {
            DrawImageCentred(m_numberImages[static_cast<size_t>(m_tensDigit)], m_tensX, m_tensY);
            DrawImageCentred(m_numberImages[static_cast<size_t>(m_unitsDigit)], m_unitsX, m_unitsY);
        }
    }
    // 4. The garment, when no bin on the cursor draws it above the panel.
    if (!m_binCursorDrawn && m_roundState == 4) {
        DrawFallingPiece();
        // The cover is drawn over the garment so that it seems to come out from behind it.
        DrawImageAt(m_coverImage, m_cover);
    }
    // 5.
    RenderErrorMarks();
}

void CLaundrySortPuzzle::RenderCursorItem() {
    // Anything but the held bin cursor is drawn by the base, and the flag tells the next frame
    // that no bin drew the garment.
    if (!m_setUp || m_binOnCursor < 0 || m_cursorItem == nullptr || m_cursorItem != m_binCursor) {
        m_binCursorDrawn = false;
        CRoomBase::RenderCursorItem();
        return;
    }
    SetLabelFont();
    const aVector2 q = m_cursorItem->GetPos();
    // A catch zone needs a falling garment whose lower edge is below the top of the window, and
    // the mouse over the pick mask. UpdateRound reads it in the next frame.
    m_catchZone = m_roundState == 4 && m_clipRect.y < m_garmentY + static_cast<float>(FallingHeight() / 2) &&
                  m_focusedItem != nullptr && m_focusedItem == m_pickMask;
    if (m_roundState == 4 && m_catchZone && m_catchable) {
        // The back of the bin behind the garment and the cover: the garment drops in.
        if (m_binCursorBack != nullptr) m_binCursorBack->RenderAt(q, 0xFFFFFFFFu);
        DrawFallingPiece();
        DrawImageAt(m_coverImage, m_cover);
    } else {
        // Outside the zone the bin's back is drawn over the garment and covers, so the garment
        // passes behind the bin instead of into it.
        DrawFallingPiece();
        DrawImageAt(m_frontCoverImage, m_frontCover);
        DrawImageAt(m_coverImage, m_cover);
        if (m_binCursorBack != nullptr) m_binCursorBack->RenderAt(q, 0xFFFFFFFFu);
    }
    // A bin holding a caught garment shows it at the content offset measured in SetupPuzzle.
    if (m_binFull) DrawImageCentred(KindImage(m_heldKind), q.x + m_contentOffsetX, q.y + m_contentOffsetY);
    m_cursorItem->RenderIcon();
    if (const sBin* bin = FindBin(m_binOnCursor)) DrawLabel(bin->label, q.x + m_labelOffsetX, q.y + m_labelOffsetY);
    // Tells RenderItems not to draw the garment again and lets UpdateRound test catches.
    m_binCursorDrawn = true;
    RenderErrorMarks();
}

// ---- the save block

aPayloadWriter& CLaundrySortPuzzle::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    // The order written here must match the reads in LoadSelf. The number of bins is not written,
    // so a load reads exactly as many bins as the current set-up made.
    CRoomBase::SaveSelf(system, out);
    out.writeFlag(m_setUp);
    out.writeFlag(m_won);
    out.writeFlag(m_markAllowed);
    for (const auto& bin : m_bins) {
        out.writeInt(bin->index);
        out.writeInt(bin->kind);
        SaveItemRef(out, bin->binItem);
        out.writeFloat(bin->numberX);
        out.writeFloat(bin->numberY);
        out.writeFloat(bin->contentX);
        out.writeFloat(bin->contentY);
        out.writeString(bin->name);
        out.writeFlag(bin->filled);
    }
    out.writeInt(m_binOnCursor);
    out.writeInt(m_tensDigit);
    out.writeInt(m_unitsDigit);
    out.writeInt(m_roundState);
    out.writeFloat(m_timer);
    out.writeFloat(m_fallSpeed);
    out.writeFloat(m_reserved);
    out.writeFloat(m_speedGrowth);
    out.writeInt(m_targetBin);
    out.writeInt(m_fallingKind);
    out.writeInt(m_heldKind);
    out.writeFlag(m_binFull);
    out.writeFlag(m_catchable);
    out.writeFlag(m_catchZone);
    SaveIntVector(out, m_binOrder);
    out.writeFloat(m_garmentX);
    out.writeFloat(m_garmentY);
    out.writeFlag(m_machineStarting);
    out.writeFlag(m_machineRunning);
    return out;
}

aPayloadReader& CLaundrySortPuzzle::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    // Every value is read into locals first, so a block that fails the checks leaves the fresh
    // set-up untouched.
    aPayloadReader block = TakePuzzleBlock(in);
    const bool setUp = block.readFlag(), won = block.readFlag(), markAllowed = block.readFlag();
    struct SavedBin {
        int32_t kind;
        float numberX, numberY, contentX, contentY;
        bool filled;
    };
    std::vector<SavedBin> bins;
    bins.reserve(m_bins.size());
    const auto kindIn = [this](int32_t kind) { return kind == -1 || IndexIn(kind, m_itemImages.size()); };
    const auto binIn = [this](int32_t index) { return IndexIn(index, m_bins.size()); };
    bool valid = true;
    // One saved entry per current bin. Its index, name and bin item must match, so a save only
    // fits a set-up built from the same bins in the same order.
    for (const auto& bin : m_bins) {
        SavedBin saved{};
        const int32_t index = block.readInt();
        saved.kind = block.readInt();
        ItemRefNames ref;
        ReadItemRef(block, ref);
        saved.numberX = block.readFloat();
        saved.numberY = block.readFloat();
        saved.contentX = block.readFloat();
        saved.contentY = block.readFloat();
        const std::string name = block.readString();
        saved.filled = block.readFlag();
        const std::string itemName = bin->binItem != nullptr ? bin->binItem->GetKeyRef().GetItemName() : std::string();
        // A saved kind must be -1 or one of the loaded pictures, and the four points must be
        // finite.
        valid = valid && block.ok() && index == bin->index && name == bin->name && ref.item == itemName &&
                kindIn(saved.kind) && AllFinite({saved.numberX, saved.numberY, saved.contentX, saved.contentY});
        bins.push_back(saved);
    }
    const int32_t binOnCursor = block.readInt(), tens = block.readInt(), units = block.readInt(), state = block.readInt();
    const float timer = block.readFloat(), fallSpeed = block.readFloat(), reserved = block.readFloat(),
                speedGrowth = block.readFloat();
    const int32_t targetBin = block.readInt(), fallingKind = block.readInt(), heldKind = block.readInt();
    const bool binFull = block.readFlag(), catchable = block.readFlag(), catchZone = block.readFlag();
    std::vector<int32_t> order;
    LoadIntVector(block, order);
    const float garmentX = block.readFloat(), garmentY = block.readFloat();
    const bool starting = block.readFlag(), running = block.readFlag();

    const auto digitIn = [](int32_t d) { return d >= -1 && d <= 9; };
    // The digits must both be the done marker or each lie between -1 and 9, and the state must lie
    // between 0 and 6. A saved set-up also needs a set-up here, and every bin index must exist.
    // The saved held bin must agree with the cursor actually holding the bin cursor.
    valid = valid && (binOnCursor == -1 || binIn(binOnCursor)) &&
            ((tens == kDoneDigit && units == kDoneDigit) || (digitIn(tens) && digitIn(units))) && state >= 0 &&
            state <= 6 && AllFinite({timer, fallSpeed, reserved, speedGrowth, garmentX, garmentY}) &&
            (!setUp || m_setUp) && (targetBin == -1 || binIn(targetBin)) && kindIn(fallingKind) && kindIn(heldKind) &&
            // A bin on the cursor is the cursor's bin, and the cursor's bin is a bin.
            ((binOnCursor >= 0) == (m_binCursor != nullptr && m_cursorItem == m_binCursor));
    for (int32_t entry : order) valid = valid && binIn(entry);
    if (!AcceptPuzzleBlock(*this, "CLaundrySortPuzzle::LoadSelf", block, valid)) return in;

    m_setUp = setUp;
    m_won = won;
    m_markAllowed = markAllowed;
    // Only each bin's kind, points and filled flag are restored; the other saved fields only
    // served to confirm the match.
    for (size_t i = 0; i < m_bins.size(); ++i) {
        sBin& bin = *m_bins[i];
        bin.kind = bins[i].kind;
        bin.numberX = bins[i].numberX;
        bin.numberY = bins[i].numberY;
        bin.contentX = bins[i].contentX;
        bin.contentY = bins[i].contentY;
        bin.filled = bins[i].filled;
    }
    m_binOnCursor = binOnCursor;
    m_tensDigit = tens;
    m_unitsDigit = units;
    m_roundState = state;
    m_timer = timer;
    m_fallSpeed = fallSpeed;
    m_reserved = reserved;
    m_speedGrowth = speedGrowth;
    m_targetBin = targetBin;
    m_fallingKind = fallingKind;
    m_heldKind = heldKind;
    m_binFull = binFull;
    m_catchable = catchable;
    m_catchZone = catchZone;
    m_binOrder = std::move(order);
    m_garmentX = garmentX;
    m_garmentY = garmentY;
    m_machineStarting = starting;
    m_machineRunning = running;
    // The saved points already include the room's position, so SetPos must not add it again.
    m_pointsPlaced = true;
    return in;
}
