/*
 * Runs a laboratory room. Bottles cloned from the room's templates ride up to three looping
 * shelves, each bottle with a drawn number; the player fills a pipette at the dish, lets its drop
 * fall in the pipette zone, then pours drops from bottles to match the sample the display names.
 * AfterLoadInit looks up sounds and items, reads colours, shelves, labels and general settings
 * through cRoomValues, and clones the bottles; Reset deals numbers and places, and FrameMove moves
 * drops, shelves, belt and bar and starts the second stage when its trigger item shows. Clicks
 * take, swap, pour and put down bottles: the held bottle's record lives in m_held while its item
 * rides the cursor, and m_heldShelf names the shelf it goes back to. SaveSelf and LoadSelf share
 * one field order, and a load is applied only after every value has passed its checks.
 */
#include "Rooms/Puzzles/BloodTyping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "Dialogs/CInGameInterface.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_application.h"
#include "gfx/a_font.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "gui_server.h"
#include "items/CSpyItem.h"
#include "a_resmanager.h"
#include "items/objects/CSpyObject.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_random.h"
#include "util/a_string.h"

namespace {

// The section ReadSettings reads the room's general keys from, after the colour, shelf and label
// sections.
constexpr const char* kSettings = "Settings";
constexpr uint32_t kLabelFlags = 5;  // centred both ways on the point
// How fast a shelf's speed closes on its target, in pixels a second per second; it is also given
// to each strip's Init. Easing from 30 to 70 takes 4 seconds.
constexpr float kEasing = 10.0f;
// The belt's speed at Reset, the Float default of a shelf's "Speed", and the belt target
// ReloadShelfSpeeds falls back on when no shelf maps to its settings.
constexpr float kBeltSpeed = 30.0f;
// A shelf's speed in pixels a second. A speed that is no number or outside (0, kMaxShelfSpeed]
// keeps the belt's speed instead: a still shelf never brings the bottles beyond its ends into view,
// and faster than the top one no bottle can be caught.
constexpr float kMaxShelfSpeed = 2000.0f;
// The most samples a stage asks for.
constexpr float kMaxSampleTotal = 1000.0f;
// A turn either way, for the tilt of the held bottle and of its labels.
constexpr float kFullTurn = 6.2831853f;
// The largest size of the labels' letters.
constexpr float kLargestLabel = 100.0f;
// The widest reach of a bottle beyond a shelf's ends.
constexpr int32_t kMaxInflate = 10000;
// The laboratory's own colours for the first four of [ColorSet].
constexpr uint32_t kLabColours[4] = {0xFFB02020u, 0xFF1E7A2Eu, 0xFF1E3CA0u, 0xFF9A6A00u};
// OnCorrectDrop adds a penalty sample to the stage's total only while the total is below this.
constexpr float kMaxPenaltyTotal = 20.0f;
// At a full bar the shelves run this many pixels a second above their base speed; UpdateProgress
// scales it by how full the bar is.
constexpr float kSpeedUp = 40.0f;
// Pixels a second the drawn progress moves toward m_progressTarget in FrameMove, either way.
constexpr float kProgressRate = 45.0f;
// Added to a falling drop's speed once per frame, not per second, so drops speed up faster at
// higher frame rates.
constexpr float kDropSpeedGrowth = 3.0f;
// The fewest bytes of saved records: an item reference (two empty names), a bottle (two texts,
// position, colour, reference, x, y), a drop (speed, path size, text), a shelf.
constexpr std::size_t kItemRefSize = 2;
// 2 + 2 + 4 + 4 + 2 + 8 = 22 bytes, in the order writeBottle writes a bottle; LoadSelf passes it
// to readCount with each shelf's bottle count.
constexpr std::size_t kBottleSize = 2 + 2 + 4 + 4 + kItemRefSize + 8;
// A drop's speed, its path's size and an empty text: 10 bytes, given to readCount with the drop
// count.
constexpr std::size_t kDropSize = 4 + 4 + 2;
// The terms follow SaveSelf's writes for one shelf and sum to 52 bytes, given to readCount with
// the shelf count.
constexpr std::size_t kShelfSize = 16 + 1 + 8 + 4 + 17 + kItemRefSize + 4;

// Truncates toward zero (3.9 gives 3, -2.5 gives -2). NaN and infinities give 0, and the clamp
// keeps the cast inside int32's range, where a float past it would have no defined conversion.
int32_t trunc32(float v) {
    if (!std::isfinite(v)) return 0;
    // 2147483520 is the largest float below 2^31, so the clamped value always converts.
    return static_cast<int32_t>(std::clamp(v, -2147483520.0f, 2147483520.0f));
}

// Saturates to int16: 40000 gives 32767, -40000 gives -32768.
int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// Shifts a room-relative rectangle by the room's position, saturating x and y to 16 bits; width
// and height stay.
aRect moved(const aRect& r, int32_t dx, int32_t dy) {
    aRect out = r;
    out.x = clamp16(r.x + dx);
    out.y = clamp16(r.y + dy);
    return out;
}

// Scales only the alpha byte by the room's alpha, clamped to [0, 1]; the cast truncates, so 0xFF
// at 0.5 becomes 0x7F.
uint32_t withRoomAlpha(uint32_t color, float alpha) {
    const float a = static_cast<float>(color >> 24) * std::clamp(alpha, 0.0f, 1.0f);
    return (static_cast<uint32_t>(a) << 24) | (color & 0x00FFFFFFu);
}

// SetVisible is called only on a change of visibility; a null item is passed over.
void show(CSpyItem* item, bool visible) {
    if (item != nullptr && item->IsVisible() != visible) item->SetVisible(visible);
}

// Half-open: the right and bottom edges lie outside. For x 60 and width 560, x 619 is inside and
// 620 is not.
bool inside(const aRect& r, int32_t x, int32_t y) {
    return x >= r.x && x < r.x + static_cast<int32_t>(r.width) && y >= r.y && y < r.y + static_cast<int32_t>(r.height);
}

// The field order must match readBottle in LoadSelf; the item goes as a reference by names.
void writeBottle(aPayloadWriter& out, const CBloodTyping::SBottle& b) {
    out.writeWString(b.label);
    out.writeWString(b.number);
    out.writeFloat(b.position);
    out.writeInt(b.colorIndex);
    CRoomBase::SaveItemRef(out, b.item);
    out.writeFloat(b.x);
    out.writeFloat(b.y);
}

// The first Save with no buffer gives the size, the second fills the buffer; LoadSelf reads the
// size, checks it against the bytes left, then hands the bytes to Load.
void writePath(aPayloadWriter& out, const aCurve& path) {
    const uint32_t size = path.Save(nullptr);
    std::vector<uint8_t> bytes(size);
    path.Save(bytes.data());
    out.writeUInt(size);
    out.writeBytes(bytes.data(), bytes.size());
}

}  // namespace

// ---- bottles and shelves

void CBloodTyping::SBottle::Move(float delta, float loopLength, bool forward, const aRect& rect, int32_t leftInflate) {
    // The bottle's place along its shelf's loop, moved by delta in the shelf's direction.
    float p = forward ? position + delta : position - delta;
    // One subtraction or addition wraps a step shorter than the loop; a longer one goes through
    // fmod. With a loop of 400, 410 becomes 10, -5 becomes 395, and 1250 (850 after one
    // subtraction) becomes 50.
    if (loopLength > 0.0f && std::isfinite(p)) {
        if (p >= loopLength) p -= loopLength;
        if (p < 0.0f) p += loopLength;
        if (p < 0.0f || p >= loopLength) {
            p = std::fmod(p, loopLength);
            if (p < 0.0f) p += loopLength;
            // Rounding in fmod plus the loop can land exactly on loopLength; the place then starts
            // the loop again at 0.
            if (p >= loopLength) p = 0.0f;
        }
    } else if (!std::isfinite(p)) {
        p = 0.0f;
    }
    position = p;
    // Place 0 sits leftInflate pixels left of the shelf's start. With x 60 and inflate 40, place 0
    // draws at x 20 and place 180 at x 200.
    x = static_cast<float>(rect.x) + position - static_cast<float>(leftInflate);
    y = static_cast<float>(rect.y);
    // A record without an item updates only its place and coordinates; SShelf::Update relies on
    // this for the held bottle.
    if (item == nullptr) return;
    item->SetPos(aVector2{x, y}, false);
    // Visible over a window of width + 2 * leftInflate places, from leftInflate left of the shelf
    // to leftInflate past its right end; DrawBottle clips the drawing to the shelf itself.
    const bool visible = position >= 0.0f &&
                         position < static_cast<float>(rect.width) + 2.0f * static_cast<float>(leftInflate) &&
                         rect.height > 1;
    show(item, visible);
}

// Eases the speed toward its target by at most kEasing * dt, then moves the strip and every bottle
// by this frame's distance.
void CBloodTyping::SShelf::Update(float dt, int32_t leftInflate, SBottle* held) {
    if (speed < targetSpeed) {
        speed = std::min(targetSpeed, speed + kEasing * dt);
    } else if (speed > targetSpeed) {
        speed = std::max(targetSpeed, speed - kEasing * dt);
    }
    strip.Update(dt);
    const float delta = dt * speed;
    for (SBottle& b : bottles) b.Move(delta, loopLength, forward, rect, leftInflate);
    if (held != nullptr) {
        // Only the position travels: the held item stays on the cursor.
        CSpyItem* item = held->item;
        // Detaching the item makes Move skip SetPos and visibility, which would otherwise pull the
        // cursor's bottle onto the shelf and show it there; the record's place still advances, so
        // a returned bottle rejoins the loop where its gap has travelled.
        held->item = nullptr;
        const float hx = held->x;
        const float hy = held->y;
        held->Move(delta, loopLength, forward, rect, leftInflate);
        held->item = item;
        held->x = hx;
        held->y = hy;
    }
}

// Only visible bottles count, boxed by their item's position and rounded size, so a bottle beyond
// the shelf's ends never blocks a put.
bool CBloodTyping::SShelf::IsOccupied(const aRect& r) const {
    for (const SBottle& b : bottles) {
        if (b.item == nullptr || !b.item->IsVisible()) continue;
        aRect box;
        box.Set(clamp16(trunc32(b.item->GetPos().x)), clamp16(trunc32(b.item->GetPos().y)),
                b.item->GetRoundedWidth(), b.item->GetRoundedHeight());
        if (RectIntersects(box, r)) return true;
    }
    return false;
}

// ---- the room

CBloodTyping::CBloodTyping() { m_propertys.canSolve = true; }

CBloodTyping::~CBloodTyping() = default;

// A null sound is passed over.
void CBloodTyping::Play(aSound* sound) const {
    if (sound != nullptr) sound->play(false, -1.0f, -2.0f);
}

// An index with no colour gives opaque white.
uint32_t CBloodTyping::ColorOf(int32_t index) const {
    const auto it = m_colors.find(index);
    return it != m_colors.end() ? it->second : 0xFFFFFFFFu;
}

// The binary search needs m_bottleItems sorted; CreateShelves sorts it once all clones exist. A
// held bottle's item stays in it, so this is true for it too.
bool CBloodTyping::IsBottleItem(const CSpyItem* item) const {
    return item != nullptr && std::binary_search(m_bottleItems.begin(), m_bottleItems.end(), item);
}

// Scans every shelf for the record owning the item; the held bottle is on no shelf and gives
// false. Either out-pointer may be null.
bool CBloodTyping::IsShelfBottle(const CSpyItem* item, int32_t* shelf, std::size_t* index) const {
    if (!IsBottleItem(item)) return false;
    for (std::size_t s = 0; s < m_shelves.size(); ++s) {
        const auto& bottles = m_shelves[s]->bottles;
        for (std::size_t i = 0; i < bottles.size(); ++i) {
            if (bottles[i].item != item) continue;
            if (shelf != nullptr) *shelf = static_cast<int32_t>(s);
            if (index != nullptr) *index = i;
            return true;
        }
    }
    return false;
}

// Runs the rest only while the base leaves the room ROOM_INITED.
void CBloodTyping::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    if (m_state != ROOM_INITED) return;
    m_completedSound = GetSound("lab_analysis_completed");
    m_exchangeSound = GetSound("lab_bottle_exchange");
    m_moveSound = GetSound("lab_bottle_move_success");
    m_conveyorSound = GetSound("lab_conveyor_moving");
    m_correctSound = GetSound("lab_drop_correct");
    m_lastSound = GetSound("lab_drop_last");
    m_wrongSound = GetSound("lab_drop_wrong");
    m_fillSound = GetSound("lab_dropper_fill");
    m_takeSound = GetSound("lab_dropper_take");

    m_pipette = GetItem("PIPETKA");
    m_pipetteCur = GetItem("PIPETKA_CUR");
    m_pipetteCurFull = GetItem("PIPETKA_CUR_FULL");
    m_pipetteFill = GetItem("#N_PIPETKA_FILL");
    m_pipetteHolder = GetItem("#N_PIP_DROP");
    m_dish = GetItem("PETRA");
    m_display = GetItem("#H_CENTRIFUGA_TEXT");
    m_progressBar = GetItem("CENTRIFUGA_PROGRESS");
    m_glass = GetItem("#N_GLASS");
    m_beltOwner = GetItem("#N_SHELF1_SCR");
    // Items of one stage or of the variant only: their absence is the data's choice.
    m_sample1 = m_items.FindItem("TSAMPLE1");
    m_sample2 = m_items.FindItem("TSAMPLE2");
    m_sample3 = m_items.FindItem("TSAMPLE3");
    m_chlorine = m_items.FindItem("SHLORINE");
    m_startStage2 = m_items.FindItem("START_STAGE2");
    m_finishStage1 = m_items.FindItem("FINISH_STAGE1");
    m_finishStage2 = m_items.FindItem("FINISH_STAGE2");
    m_finishVariant = m_items.FindItem("FINISH_PUZZLE_INV3");

    // Settings come before CreateShelves, which uses the colours, shelf settings, m_bottleView,
    // m_labelText and m_settingsOk they set.
    cRoomValues values(*this, m_roomIni);
    ReadSettings(values);
    CreateShelves(3);
}

// A bottle of colour k is a clone of "BOTTLE<k + 1>": the colours are those the section names in a
// row from "0" as far as the room holds templates for them (the laboratory's own four stand in for
// those of the first four it leaves out), and "Count" takes from two up to all of them, so that no
// bottle asks for a template that does not exist.
void CBloodTyping::ReadColors(cRoomValues& values) {
    // held counts the templates BOTTLE1, BOTTLE2 and on until the first one missing; a gap ends
    // the count.
    m_colors.clear();
    int32_t held = 0;
    while (m_items.FindItem("BOTTLE" + std::to_string(held + 1)) != nullptr) ++held;
    // Counts the keys "0", "1" and on present in the current section without a gap, up to the
    // number of templates held.
    const auto namedInARow = [&values, held] {
        const std::vector<std::string> keys = values.Keys();
        int32_t named = 0;
        while (named < held && std::find(keys.begin(), keys.end(), std::to_string(named)) != keys.end()) ++named;
        return named;
    };
    // At least four colours are asked for, the laboratory's own, unless the file's ColorSet names
    // more in a row.
    int32_t colours = 4;
    if (values.Optional("ColorSet")) colours = std::max(colours, namedInARow());
    // Count's default is the asked number cut to the templates held: three templates and no
    // ColorSet give "3".
    std::vector<std::pair<std::string, std::string>> defaults = {{"Count", std::to_string(std::min(colours, held))}};
    // The laboratory's own colours, for the templates the room holds.
    for (std::size_t k = 0; k < std::min<std::size_t>(std::size(kLabColours), static_cast<std::size_t>(held)); ++k) {
        defaults.emplace_back(std::to_string(k), string_format("%08X", kLabColours[k]));
    }
    values.Section("ColorSet", std::move(defaults));
    const int32_t named = namedInARow();
    // Count may be cut to two but no further, and to no more than the colours named in a row; a
    // section naming only "0" fixes it at 1.
    const int32_t count = values.Int("Count", named, std::min(named, 2), named);
    for (int32_t k = 0; k < count; ++k) {
        // A colour refused keeps the laboratory's colour for its place, repeating every four.
        const uint32_t own = kLabColours[static_cast<std::size_t>(k) % std::size(kLabColours)];
        m_colors[k] = values.Colour(std::to_string(k).c_str(), own);
    }
}

void CBloodTyping::ReadShelves(cRoomValues& values) {
    // The defaults told for the three shelves, each a copy of the numbers the readers below take
    // as their own defaults.
    static const char* const kRects[3] = {"60 130 560 88", "60 270 560 88", "60 410 560 88"};
    static const char* const kBottles[3] = {"8", "10", "12"};
    static const char* const kSpeeds[3] = {"20", "25", "30"};
    bool there[3] = {false, false, false};
    // Optional selects each section it finds, so the later Section calls reselect the one read.
    for (std::size_t k = 0; k < 3; ++k) there[k] = values.Optional(("SHELF" + std::to_string(k + 1)).c_str());
    const bool any = there[0] || there[1] || there[2];
    if (any) {
        // Fewer shelves are the last ones left out: a shelf missing before one that is there is a gap.
        for (std::size_t k = 0; k < 2; ++k) {
            // For shelf k missing, the next shelf named after it; a log is written only where one
            // later is there. Only [SHELF3] logs both [SHELF1] and [SHELF2]; [SHELF1] with
            // [SHELF3] logs [SHELF2] alone.
            const std::size_t next = there[k + 1] ? k + 1 : k + 2;
            if (there[k] || next > 2 || !there[next]) continue;
            log_printf("%s. Room '%s', no [SHELF%zu] before [SHELF%zu]: that shelf stays empty", GetClassName(),
                       m_name.c_str(), k + 1, next + 1);
        }
    }
    // A shelf that is there takes that shelf's own value for a key it lacks. A count the shelf cannot
    // hold gives it one bottle of each colour.
    const auto colours = static_cast<int32_t>(std::min<std::size_t>(m_colors.size(), kMaxShelfBottles));
    for (std::size_t k = 0; k < 3; ++k) {
        ShelfSettings& shelf = m_shelfSettings[k];
        shelf = ShelfSettings{};
        // With no shelf section at all, all three shelves play on their defaults; otherwise a
        // shelf left out keeps an empty ShelfSettings.
        if (any && !there[k]) continue;
        const std::string belt = "BELT" + std::to_string(k + 1);
        values.Section(("SHELF" + std::to_string(k + 1)).c_str(), {{"Bottles", kBottles[k]},
                                                                  {"Rect", kRects[k]},
                                                                  {"Move", k == 1 ? "0" : "1"},
                                                                  {"Speed", kSpeeds[k]},
                                                                  {"Item", belt}});
        shelf.there = true;
        shelf.bottles = values.Int("Bottles", colours, 0, kMaxShelfBottles);
        shelf.rect = values.Rect("Rect", aRect{60, static_cast<int16_t>(130 + 140 * k), 560, 88});
        // The middle shelf runs the other way by default.
        shelf.forward = values.Flag("Move", k != 1);
        shelf.speed = values.Float("Speed", kBeltSpeed, kAboveZero, kMaxShelfSpeed);
        const std::string owner = values.Item("Item", belt);
        // An Item refused as empty leaves the shelf's strip without an owner.
        shelf.owner = owner.empty() ? nullptr : GetItem(owner);
    }
}

// y is the label's default height as text, so the defaults told and the ones read agree.
void CBloodTyping::ReadLabel(cRoomValues& values, const char* section, LabelSettings& label, const char* y) {
    // The labels' places and font as the bottles' picture has them: the name, then its number below.
    label = LabelSettings{};
    std::vector<std::pair<std::string, std::string>> defaults = {{"Pos", std::string("20 ") + y},
                                                                 {"PosRotate", std::string("20 ") + y},
                                                                 {"RotateAngle", "-0.6"},
                                                                 {"FontSize", "0.6"},
                                                                 {"Font", "main"}};
    const bool named = std::string_view(section) == "NAME1";
    if (named) defaults.emplace_back("String", "BT_LABEL");
    values.Section(section, std::move(defaults));
    // atoi turns "48" into 48, the default point's y.
    const aVector2 own{20.0f, static_cast<float>(std::atoi(y))};
    label.pos = values.Point("Pos", own);
    label.posRotate = values.Point("PosRotate", own);
    label.rotateAngle = values.Float("RotateAngle", -0.6f, -kFullTurn, kFullTurn);
    label.fontSize = values.Float("FontSize", 0.6f, kAboveZero, kLargestLabel);
    label.fontName = values.Font("Font", "main");
    GUI::Server* gui = GUI::Server::getSingletonPtr();
    // No font name or no GUI server leaves the label without a font, and DrawBottleLabels then
    // draws nothing for it.
    label.font = gui != nullptr && !label.fontName.empty() ? gui->GetFont(label.fontName) : nullptr;
    // Only NAME1 reads the text every bottle's first label shows.
    if (named) {
        const std::string text = values.Text("String", "BT_LABEL");
        // A text refused leaves the labels without that line.
        m_labelText = text.empty() ? std::u16string() : GetText(text);
    }
}

void CBloodTyping::ReadSettings(cRoomValues& values) {
    // Colours come first because a shelf's default bottle count is the colour count, and shelves
    // before Settings because BottleView's default follows the shortest shelf.
    ReadColors(values);
    ReadShelves(values);
    m_labelText.clear();
    ReadLabel(values, "NAME1", m_name1, "48");
    ReadLabel(values, "NAME2", m_name2, "62");

    values.Section(kSettings, {{"GenNumberMin", "10"},
                               {"GenNumberMax", "999"},
                               {"BottleView", "5"},
                               {"BottleDropZone", "660 250 150 200"},
                               {"PipDropZone", "660 250 150 200"},
                               {"BottleAngle", "-0.6"},
                               {"BottleDropOffset", "4 6"},
                               {"LeftInflate", "40"},
                               {"TotalCombo", "3"},
                               {"TotalCombo2Part", "2"},
                               {"StringID1", "BT_SAMPLE_MANY"},
                               {"StringID2", "BT_SAMPLE_ONE"}});
    // Numbers are drawn from [min, max), so max itself never shows on a bottle.
    m_genNumberMin = values.Int("GenNumberMin", 10, 0, INT32_MAX);
    m_genNumberMax = values.Int("GenNumberMax", 999, 0, INT32_MAX);
    // A value no shelf can show bottles by gives as many spacings as the shortest shelf has
    // bottles: that shelf shows all of them at once.
    int32_t fewest = 0;
    for (const ShelfSettings& shelf : m_shelfSettings) {
        if (shelf.bottles > 0 && (fewest == 0 || shelf.bottles < fewest)) fewest = shelf.bottles;
    }
    // Bottles sit width / BottleView apart: a 560-wide shelf with a view of 5 spaces them 112
    // pixels apart, and 8 bottles make a loop of 896.
    m_bottleView = values.Float("BottleView", static_cast<float>(std::max(fewest, 1)), 1.0f,
                                static_cast<float>(kMaxShelfBottles));
    const aRect glass{660, 250, 150, 200};
    m_bottleDropZoneSettings = values.Rect("BottleDropZone", glass);
    m_pipDropZoneSettings = values.Rect("PipDropZone", glass);
    m_bottleAngle = values.Float("BottleAngle", -0.6f, -kFullTurn, kFullTurn);
    m_bottleDropOffset = values.Point("BottleDropOffset", aVector2{4.0f, 6.0f});
    m_leftInflate = values.Int("LeftInflate", 40, 0, kMaxInflate);
    // The samples stage one and stage two need; a refused value gives 0.
    m_stageTotals[0] = values.Float("TotalCombo", 0.0f, 0.0f, kMaxSampleTotal);
    m_stageTotals[1] = values.Float("TotalCombo2Part", 0.0f, 0.0f, kMaxSampleTotal);
    // A format of no text is told here: the display then shows the count and the sample.
    const std::string many = values.Text("StringID1", "BT_SAMPLE_MANY");
    const std::string one = values.Text("StringID2", "BT_SAMPLE_ONE");
    m_manyDropsFormat = many.empty() ? std::u16string() : GetText(many);
    m_oneDropFormat = one.empty() ? std::u16string() : GetText(one);
    // The stage-one total is the one in play until FrameMove starts stage two.
    m_sampleTotal = m_stageTotals[0];
    // Shelves are built and dealt only when this holds.
    m_settingsOk = SettingsUsable();
    // Places the drop zones in screen coordinates; no shelf exists yet.
    PlaceRects();
}

// Also stores the total bottle count over all three shelves.
bool CBloodTyping::SettingsUsable() {
    int32_t total = 0;
    for (const ShelfSettings& shelf : m_shelfSettings) total += shelf.bottles;
    m_totalBottles = total;
    const char* why = nullptr;
    if (m_colors.size() < 2) {
        why = "fewer than two colours";
    } else if (total < 2) {
        why = "fewer than two bottles";
    } else if (static_cast<int64_t>(m_genNumberMax) - m_genNumberMin < total) {
        why = "fewer sample numbers than bottles";
    }
    if (why != nullptr) {
        // Refused settings leave the room without shelves, and DealShelves then clears any.
        log_printf("%s(). Room '%s', %s: the room builds no shelves", "CBloodTyping::ReadSettings", m_name.c_str(), why);
    }
    return why == nullptr;
}

// The room keeps its rectangles room-relative and moves them here by its own position; each
// shelf's rect comes from its settingsRect.
void CBloodTyping::PlaceRects() {
    const int32_t dx = trunc32(m_pos.x);
    const int32_t dy = trunc32(m_pos.y);
    m_bottleDropZone = moved(m_bottleDropZoneSettings, dx, dy);
    m_pipDropZone = moved(m_pipDropZoneSettings, dx, dy);
    for (std::size_t i = 0; i < m_shelves.size(); ++i) {
        SShelf& shelf = *m_shelves[i];
        shelf.rect = moved(shelf.settingsRect, dx, dy);
        // The shelf area is the union of every shelf's rect, the band a bottle must mostly overlap
        // to be taken or put down.
        m_shelfArea = i == 0 ? shelf.rect : RectUnion(m_shelfArea, shelf.rect);
    }
    // No shelves give an empty area, so no overlap test passes.
    if (m_shelves.empty()) m_shelfArea = aRect{};
}

// Every placed rectangle follows a move of the room.
void CBloodTyping::SetPos(const aVector2& pos, const aRect* view) {
    CRoomBase::SetPos(pos, view);
    PlaceRects();
}

namespace {

// "total" different numbers from [minimum, maximum); the settings were checked to allow them. A
// draw reaches only the first 32768 numbers of the range: a total beyond them gets none.
std::vector<int32_t> drawNumbers(int32_t minimum, int32_t maximum, int32_t total) {
    std::vector<int32_t> numbers;
    const int64_t range = static_cast<int64_t>(maximum) - minimum;
    // A range too small for distinct numbers, or a total past 32768, gives an empty list, and
    // DealShelves then leaves each number empty.
    if (range <= 0 || range < total || total > 32768) return numbers;
    numbers.reserve(static_cast<std::size_t>(std::max(0, total)));
    std::vector<bool> taken(static_cast<std::size_t>(std::min<int64_t>(range, 32768)), false);
    while (static_cast<int32_t>(numbers.size()) < total) {
        // A repeat offset is drawn again. Min 10, max 13 and total 3 give 10, 11 and 12 in some
        // order.
        const int64_t offset = a_rand() % range;
        if (taken[static_cast<std::size_t>(offset)]) continue;
        taken[static_cast<std::size_t>(offset)] = true;
        numbers.push_back(static_cast<int32_t>(offset + minimum));
    }
    return numbers;
}

}  // namespace

// count asks for up to the first three shelves; a shelf with no bottles is skipped, so m_shelves
// can hold fewer, and number keeps each one's index into m_shelfSettings.
void CBloodTyping::CreateShelves(int32_t count) {
    m_shelves.clear();
    m_bottleItems.clear();
    if (!m_settingsOk) return;
    const auto colours = static_cast<int32_t>(m_colors.size());
    int32_t k = 0;
    for (int n = 1; n <= std::min<int32_t>(count, 3); ++n) {
        const ShelfSettings& settings = m_shelfSettings[static_cast<std::size_t>(n - 1)];
        const int32_t bottles = settings.bottles;
        if (bottles <= 0) continue;
        auto shelf = std::make_shared<SShelf>();
        shelf->settingsRect = settings.rect;
        const float spacing = static_cast<float>(shelf->settingsRect.width) / m_bottleView;
        float position = 0.0f;
        for (int32_t b = 0; b < bottles; ++b) {
            // k runs on across shelves from 1, so clone names stay distinct and colours go round:
            // four colours give shelf one's eight bottles 1, 2, 3, 0, 1, 2, 3, 0.
            ++k;
            SBottle bottle;
            bottle.label = m_labelText;
            bottle.position = position;
            bottle.colorIndex = k % colours;
            bottle.item = m_items.CloneItem("BOTTLE" + std::to_string(bottle.colorIndex + 1), "CLONE_BOTTLE_" + std::to_string(k),
                                            nullptr, nullptr);
            // The place advances even for a failed clone, leaving a gap where it would have been.
            position += spacing;
            if (bottle.item == nullptr) continue;  // the template is missing (the clone logged it)
            bottle.item->SetVisible(false);
            m_bottleItems.push_back(bottle.item);
            shelf->bottles.push_back(std::move(bottle));
        }
        // The loop covers every bottle asked for, including any whose clone failed.
        shelf->loopLength = static_cast<float>(bottles) * spacing;
        shelf->forward = settings.forward;
        shelf->baseSpeed = shelf->targetSpeed = shelf->speed = settings.speed;
        // The belt's target ends as the last shelf's speed.
        m_belt.SetTarget(settings.speed);
        shelf->strip.Clear();
        shelf->strip.Init(shelf->forward, settings.speed, settings.owner, kEasing);
        shelf->number = n - 1;
        m_shelves.push_back(std::move(shelf));
    }
    // Sorted once here for IsBottleItem's binary search.
    std::sort(m_bottleItems.begin(), m_bottleItems.end());
    // The glass goes to the top of the room's items, after every clone in the drawing order.
    if (m_glass != nullptr) m_items.MoveItemToTop(m_glass->GetKeyRef().GetItemName());
    PlaceRects();
}

void CBloodTyping::DealShelves() {
    // Without usable settings any shelves are hidden and dropped.
    if (!m_settingsOk) {
        for (auto& shelf : m_shelves) {
            for (SBottle& b : shelf->bottles) show(b.item, false);
        }
        m_shelves.clear();
        PlaceRects();
        return;
    }
    std::size_t bottleCount = 0;
    for (const auto& shelf : m_shelves) bottleCount += shelf->bottles.size();
    // One number for each bottle on any shelf.
    const std::vector<int32_t> numbers = drawNumbers(m_genNumberMin, m_genNumberMax, static_cast<int32_t>(bottleCount));
    std::size_t next = 0;
    std::size_t n = 0;
    for (auto& shelfPtr : m_shelves) {
        SShelf& shelf = *shelfPtr;
        while (n < m_shelfSettings.size() && m_shelfSettings[n].bottles <= 0) ++n;
        if (n >= m_shelfSettings.size()) break;
        const ShelfSettings& settings = m_shelfSettings[n];
        shelf.settingsRect = settings.rect;
        const float spacing = static_cast<float>(shelf.settingsRect.width) / m_bottleView;
        float position = 0.0f;
        for (SBottle& b : shelf.bottles) {
            b.label = m_labelText;
            // With the draw empty every number is empty.
            b.number = next < numbers.size() ? string_fromIntW(numbers[next]) : u"";
            ++next;
            b.position = position;
            position += spacing;
        }
        // The loop is what this shelf holds now, one spacing per bottle.
        shelf.loopLength = position;
        shelf.forward = settings.forward;
        shelf.baseSpeed = shelf.targetSpeed = shelf.speed = settings.speed;
        shelf.strip.SetTarget(settings.speed);
        m_belt.SetTarget(settings.speed);
        shelf.strip.Clear();
        ++n;
    }
    PlaceRects();
}

// v is the speed-up from progress; the belt ends on the last shelf's target.
void CBloodTyping::SetShelvesSpeedOffset(float v) {
    for (auto& shelf : m_shelves) {
        shelf->targetSpeed = shelf->baseSpeed + v;
        shelf->strip.SetTarget(shelf->targetSpeed);
        m_belt.SetTarget(shelf->targetSpeed);
    }
}

// An absolute speed for every shelf; the belt is left as it is.
void CBloodTyping::SetShelvesSpeed(float v) {
    for (auto& shelf : m_shelves) {
        shelf->targetSpeed = v;
        shelf->strip.SetTarget(v);
    }
}

// Stage two starts from each shelf's set speed, dropping stage one's speed-up; the belt takes the
// last shelf's speed, or kBeltSpeed with no shelves.
void CBloodTyping::ReloadShelfSpeeds() {
    float last = kBeltSpeed;
    for (const auto& shelf : m_shelves) {
        if (!IndexIn(shelf->number, m_shelfSettings.size())) continue;
        const float speed = m_shelfSettings[static_cast<std::size_t>(shelf->number)].speed;
        shelf->baseSpeed = shelf->targetSpeed = speed;
        shelf->strip.SetTarget(speed);
        last = speed;
    }
    m_belt.SetTarget(last);
}

// The pointer is into a shelf's vector and goes stale on any insert or erase there; OnClick copies
// the record before TakeBottle.
CBloodTyping::SBottle* CBloodTyping::FindBottle(const CSpyItem* item) {
    int32_t shelf = -1;
    std::size_t index = 0;
    if (!IsShelfBottle(item, &shelf, &index)) return nullptr;
    return &m_shelves[static_cast<std::size_t>(shelf)]->bottles[index];
}

bool CBloodTyping::TakeBottle(const CSpyItem* item) {
    int32_t shelf = -1;
    std::size_t index = 0;
    if (!IsShelfBottle(item, &shelf, &index)) return false;
    auto& bottles = m_shelves[static_cast<std::size_t>(shelf)]->bottles;
    // The record leaves the shelf; m_heldShelf keeps the shelf so its loop carries the held record
    // and the bottle returns there.
    bottles.erase(bottles.begin() + static_cast<std::ptrdiff_t>(index));
    m_heldShelf = shelf;
    return true;
}

// The shelf's item is hidden and the same item becomes the cursor, so it keeps its picture and
// bottle status.
void CBloodTyping::HoldBottle(const SBottle& bottle) {
    m_held = bottle;
    m_holding = true;
    show(bottle.item, false);
    CRoomBase::SetCursorItem(bottle.item, bottle.item, nullptr);
}

void CBloodTyping::ReturnHeldBottle() {
    if (!m_holding) return;
    // The cursor is cleared before the shelf index is checked.
    CRoomBase::SetCursorItem(nullptr, nullptr, nullptr);
    if (!IndexIn(m_heldShelf, m_shelves.size())) return;
    // The tilt RenderCursorItem gave the item is taken off before it rejoins a shelf.
    if (m_held.item != nullptr) m_held.item->SetAngle(0.0f, false);
    // Appended with the place its record travelled to; its next Move shows it.
    m_shelves[static_cast<std::size_t>(m_heldShelf)]->bottles.push_back(m_held);
    ReleaseHeldBottle();
}

void CBloodTyping::ReleaseHeldBottle() {
    // The record stays for the colour of drops still falling from it; its item is the shelf's now.
    m_held.item = nullptr;
    m_holding = false;
    m_pour = false;
}

// Picks uniformly among the shelf's bottles and takes its colour for the sample; an empty shelf
// gives empty text and leaves the colour.
std::u16string CBloodTyping::PickRandomBottle(const SShelf& shelf) {
    if (shelf.bottles.empty()) return u"";
    const SBottle& b = shelf.bottles[static_cast<std::size_t>(a_rand()) % shelf.bottles.size()];
    m_sampleColor = b.colorIndex;
    return b.Text();
}

// ---- reset and frames

void CBloodTyping::Reset() {
    // A bottle held now goes back to its shelf before the shelves are dealt.
    if (m_state >= ROOM_IDLE) ReturnHeldBottle();
    // The base Reset first; below ROOM_INITED the room has no items or settings yet.
    CRoomBase::Reset();
    if (m_state < ROOM_INITED) return;
    // A finished room hid the Solve button; Reset shows it again.
    if (!m_propertys.canSolve) {
        m_propertys.canSolve = true;
        Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, true);
    }
    m_conveyorOn = true;
    // The variant is played where the room holds an item INV3_ENABLE.
    m_variant = m_items.FindItem("INV3_ENABLE") != nullptr;

    m_pipetteFilled = m_samplePlaced = m_holding = m_pour = false;
    m_sampleText.clear();
    m_progressTarget = m_progress = m_samplesDone = 0.0f;
    m_dropsFalling = m_dropsLanded = m_dropsNeeded = 0;
    m_finished = m_firstLandingDone = false;
    m_stage = 0;
    m_held = SBottle{};
    m_held.label = u"RESET_WAS_HERE";
    // -1 names no shelf, so ReturnHeldBottle drops nothing onto one.
    m_heldShelf = -1;

    aImageManager* images = Images();
    // Without the drop picture DrawDrops draws nothing; the play goes on.
    m_dropImage = images != nullptr && images->HasImage("fs_drop", m_name.c_str()) ? images->GetImage("fs_drop", m_name.c_str())
                                                                                  : nullptr;
    if (m_dropImage == nullptr) log_printf("%s(). Room '%s', %s", "CBloodTyping::Reset", m_name.c_str(), "no picture \"fs_drop\"");
    // The bar's picture is named like its item; without one the item draws itself.
    m_progressImage = nullptr;
    if (m_progressBar != nullptr && images != nullptr) {
        // The bar's item name doubles as the picture's name in the room's images.
        const char* bar = m_progressBar->GetKeyRef().GetItemName().c_str();
        if (images->HasImage(bar, m_name.c_str())) m_progressImage = images->GetImage(bar, m_name.c_str());
    }
    m_drops.clear();
    m_sampleTotal = m_stageTotals[0];
    // Numbers and places are dealt again for the shelves CreateShelves built.
    DealShelves();

    m_belt.Clear();
    // The belt restarts forward at kBeltSpeed.
    m_belt.Init(true, kBeltSpeed, m_beltOwner, kEasing);

    // The display opens on the variant's text or stage one's.
    if (m_display != nullptr) ShowDisplay(m_variant ? "CF_TEXT3" : "CF_TEXT1");
    if (m_variant) {
        show(m_sample3, true);
        show(m_chlorine, true);
    } else {
        show(m_sample1, true);
    }
    // A bar of no height keeps UpdateProgress from dividing by it.
    m_barHeight = m_progressBar != nullptr ? m_progressBar->GetHeight() : 0.0f;
    // One step of 0.1 seconds places every bottle and sets its visibility before the first frame
    // draws.
    for (auto& shelf : m_shelves) shelf->Update(0.1f, m_leftInflate, nullptr);
    m_belt.Update(0.1f);
}

// Display texts by id are always shown in kRed.
void CBloodTyping::ShowDisplay(const char* textId) { SetDisplay(GetText(textId), kRed); }

void CBloodTyping::SetDisplay(const std::u16string& text, uint32_t color) {
    if (m_display == nullptr) return;
    if (m_display->GetObject() != nullptr) m_display->GetObject()->SetTextColor(color);
    m_display->SetText(text);
}

void CBloodTyping::Enter(CSpyItem* entryItem) {
    CRoomBase::Enter(entryItem);
    // The conveyor starts on entry only while the room still runs and it is not already playing.
    if (m_conveyorOn && m_conveyorSound != nullptr && !m_conveyorSound->isPlaying()) m_conveyorSound->play(true, -1.0f, -2.0f);
}

void CBloodTyping::StopSounds() {
    CRoomBase::StopSounds();
    if (m_conveyorSound != nullptr) m_conveyorSound->stop();
}

int32_t CBloodTyping::FrameMove(float dt, bool frozen) {
    // The conveyor pauses with the frozen flag until the room is finished.
    if (!m_finished && IsActive() && m_conveyorOn && m_conveyorSound != nullptr) m_conveyorSound->pause(frozen);
    if (IsActive() && !frozen) {
        // Drops land before the shelves move, so a landing is judged on the state of the last
        // frame.
        UpdateDrops(dt);
        for (std::size_t i = 0; i < m_shelves.size(); ++i) {
            // Only the shelf the held bottle came from carries its record.
            const bool heldHere = m_holding && m_heldShelf == static_cast<int32_t>(i);
            m_shelves[i]->Update(dt, m_leftInflate, heldHere ? &m_held : nullptr);
        }
        m_belt.Update(dt);
        if (m_progress < m_progressTarget) {
            m_progress = std::min(m_progressTarget, m_progress + kProgressRate * dt);
        } else if (m_progress > m_progressTarget) {
            m_progress = std::max(m_progressTarget, m_progress - kProgressRate * dt);
        }
        // The pipette goes back to its holder once its drop has landed.
        if (m_cursorItem != nullptr && m_cursorItem == m_pipetteCur && m_drops.empty() && m_samplePlaced) {
            CRoomBase::SetCursorItem(nullptr, nullptr, nullptr);
            if (m_pipette != nullptr) {
                show(m_pipette, true);
                m_pipette->SetDisabled(true);
            }
            PickNewSample();
        }
        // Stage two begins when FINISH_STAGE1's story makes START_STAGE2 visible; the sample drop
        // must be placed again, and the pipette is enabled for it.
        if (m_startStage2 != nullptr && m_stage == 0 && m_startStage2->IsVisible()) {
            m_stage = 1;
            m_pipetteFilled = m_samplePlaced = m_pour = false;
            m_sampleText.clear();
            m_progressTarget = m_progress = m_samplesDone = 0.0f;
            m_dropsFalling = m_dropsLanded = 0;
            ReloadShelfSpeeds();
            m_sampleTotal = m_stageTotals[1];
            if (m_pipette != nullptr) m_pipette->SetDisabled(false);
            ShowDisplay("CF_TEXT1");
            m_firstLandingDone = false;
            UpdateHints();
        }
    }
    return CRoomBase::FrameMove(dt, frozen);
}

// ---- pipette, picking, pouring

void CBloodTyping::SetCursorItem(CSpyItem* item, CSpyItem* cursorImage, std::shared_ptr<aVector2> hotspot) {
    if (item == nullptr || item != m_pipette) {
        CRoomBase::SetCursorItem(item, cursorImage, std::move(hotspot));
        return;
    }
    const bool full = m_pipetteFill != nullptr && m_pipetteFill->IsVisible();
    CSpyItem* substitute = full ? m_pipetteCurFull : m_pipetteCur;
    // With no cursor item for the pipette nothing is picked up.
    if (substitute == nullptr) return;
    if (full) show(m_pipetteFill, false);
    CRoomBase::SetCursorItem(substitute, substitute, std::move(hotspot));
}

void CBloodTyping::OnClick(float dt) {
    // A shelf bottle can be taken only after the sample drop is placed, while the room runs and
    // nothing is held.
    if (m_mouseClicked && m_samplePlaced && !m_finished && !m_holding && m_focusedItem != nullptr &&
        IsShelfBottle(m_focusedItem)) {
        CSpyItem* item = m_focusedItem;
        const int32_t left = trunc32(item->GetPos().x);
        const int32_t width = item->GetRoundedWidth();
        // More than half the bottle must overlap the shelf area: a 40-wide bottle at 600 against
        // an area ending at 620 overlaps 20 and is not taken.
        const int32_t overlap = std::min(left + width, m_shelfArea.x + static_cast<int32_t>(m_shelfArea.width)) -
                                std::max<int32_t>(left, m_shelfArea.x);
        if (static_cast<float>(overlap) > static_cast<float>(width) / 2.0f) {
            // Copied before TakeBottle erases the record the pointer names.
            const SBottle bottle = *FindBottle(item);
            TakeBottle(item);
            HoldBottle(bottle);
            Play(m_moveSound);
            return;
        }
    }
    CRoomBase::OnClick(dt);
}

// A two-point path from the release point straight down to its end; text names the bottle the drop
// came from and is compared with the sample when it lands.
void CBloodTyping::AddDrop(const aVector2& from, const aVector2& to, const std::u16string& text) {
    auto drop = std::make_shared<StructDrop>();
    drop->path.SetType(aTrajectory::TYPE_POLYLINE);
    drop->path.AddPoint(from.x, from.y);
    drop->path.AddPoint(to.x, to.y);
    drop->path.Start();
    drop->text = text;
    drop->speed = 1.0f;
    m_drops.push_back(std::move(drop));
}

void CBloodTyping::PutPipetteInHolder() {
    show(m_pipette, true);
    // A full pipette puts its fill item back in view, so picking it up again gives the full
    // cursor.
    if (m_cursorItem == m_pipetteCurFull) show(m_pipetteFill, true);
    CRoomBase::SetCursorItem(nullptr, nullptr, nullptr);
}

// Gives whether the cursor item went back; the held bottle goes to its shelf.
bool CBloodTyping::ReturnCursorItem() {
    if (m_cursorItem == nullptr) return false;
    if (m_cursorItem == m_pipetteCur || m_cursorItem == m_pipetteCurFull) {
        PutPipetteInHolder();
        return true;
    }
    if (m_holding && m_cursorItem == m_held.item) {
        ReturnHeldBottle();
        return m_cursorItem == nullptr;
    }
    return CRoomBase::ReturnCursorItem();
}

void CBloodTyping::OnClickWithCursorItem(float dt) {
    if (!m_mouseClicked || m_cursorItem == nullptr) {
        CRoomBase::OnClickWithCursorItem(dt);
        return;
    }
    const auto mx = static_cast<float>(m_mouseX);
    const auto my = static_cast<float>(m_mouseY);
    const bool pipetteHeld = m_cursorItem == m_pipetteCur || m_cursorItem == m_pipetteCurFull;
    // The dish fills the empty pipette once; m_pipetteFilled is cleared only by Reset and the
    // start of stage two.
    if (m_cursorItem == m_pipetteCur && m_dish != nullptr && m_focusedItem == m_dish && !m_pipetteFilled) {
        m_pipetteFilled = true;
        if (m_pipetteCurFull != nullptr) CRoomBase::SetCursorItem(m_pipetteCurFull, m_pipetteCurFull, nullptr);
        Play(m_fillSound);
        return;
    }
    if (pipetteHeld && m_pipetteHolder != nullptr && m_focusedItem == m_pipetteHolder) {
        PutPipetteInHolder();
        Play(m_takeSound);
        return;
    }
    // The sample drop falls only once per stage and only while no other drop falls, from the click
    // to the bottom of the bottle drop zone.
    if (m_cursorItem == m_pipetteCurFull && !m_samplePlaced) {
        if (inside(m_pipDropZone, m_mouseX, m_mouseY) && m_drops.empty()) {
            if (m_pipetteCur != nullptr) CRoomBase::SetCursorItem(m_pipetteCur, m_pipetteCur, nullptr);
            const float bottom = static_cast<float>(m_bottleDropZone.y) + static_cast<float>(m_bottleDropZone.height);
            AddDrop(aVector2{mx, my}, aVector2{mx, bottom}, u"PIPETKA_DROP");
            ++m_dropsFalling;
            // Landing, it reaches OnDropLanded like any drop, where no sample is named yet.
            m_samplePlaced = true;
            return;
        }
    }
    if (m_holding && m_cursorItem == m_held.item) {
        // m_pour is set by RenderCursorItem while the cursor is over the bottle drop zone; each
        // click there lets one drop fall from the bottle's spout offset.
        if (m_pour) {
            const aVector2 p = m_held.item->GetPos();
            const auto sx = static_cast<float>(trunc32(p.x + m_bottleDropOffset.x));
            const auto sy = static_cast<float>(trunc32(p.y + m_bottleDropOffset.y));
            const float bottom = static_cast<float>(m_bottleDropZone.y) + static_cast<float>(m_bottleDropZone.height);
            AddDrop(aVector2{sx, sy}, aVector2{sx, bottom}, m_held.Text());
            ++m_dropsFalling;
            return;
        }
        int32_t shelf = -1;
        std::size_t index = 0;
        // A click on a shelf bottle inside the shelf area swaps it with the held one: the held
        // record takes the clicked bottle's place and coordinates and shows.
        if (m_focusedItem != nullptr && inside(m_shelfArea, m_mouseX, m_mouseY) && IsShelfBottle(m_focusedItem, &shelf, &index)) {
            SBottle& slot = m_shelves[static_cast<std::size_t>(shelf)]->bottles[index];
            const SBottle clicked = slot;
            const SBottle held = m_held;
            slot = held;
            slot.position = clicked.position;
            slot.x = clicked.x;
            slot.y = clicked.y;
            if (slot.item != nullptr) {
                slot.item->SetAngle(0.0f, false);
                slot.item->SetPos(aVector2{slot.x, slot.y}, false);
                show(slot.item, true);
            }
            // The held bottle's shelf stays that of the bottle first taken, and so does its place
            // in that shelf's loop: the gap the first bottle left is where it goes back.
            HoldBottle(clicked);
            m_held.position = held.position;
            Play(m_exchangeSound);
            return;
        }
        // Otherwise the held bottle is put down where its left edge falls, the cursor's x less its
        // hotspot.
        const int32_t width = m_held.item->GetRoundedWidth();
        const int32_t height = m_held.item->GetRoundedHeight();
        const int32_t hotX = trunc32(m_held.item->GetCursorHotSpot().x);
        const int32_t left = m_mouseX - hotX;
        const int32_t overlap = std::min(left + width, m_shelfArea.x + static_cast<int32_t>(m_shelfArea.width)) -
                                std::max<int32_t>(left, m_shelfArea.x);
        if (static_cast<float>(overlap) > static_cast<float>(width) / 2.0f) {
            for (std::size_t s = 0; s < m_shelves.size(); ++s) {
                SShelf& target = *m_shelves[s];
                // The shelf under the cursor takes it, unless a visible bottle already overlaps
                // that spot; then nothing is put and the base handles the click.
                if (!inside(target.rect, m_mouseX, m_mouseY)) continue;
                aRect candidate;
                candidate.Set(clamp16(left), target.rect.y, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
                if (target.IsOccupied(candidate)) break;
                SBottle put = m_held;
                // The inverse of Move's x: with shelf x 60, inflate 40 and left 200, the place is
                // 180, which Move draws back at 200.
                put.position = static_cast<float>(left + m_leftInflate - target.rect.x);
                if (put.item != nullptr) put.item->SetAngle(0.0f, false);
                // A zero step places and shows the item; the record joins this shelf, whichever
                // shelf it came from.
                put.Move(0.0f, target.loopLength, target.forward, target.rect, m_leftInflate);
                target.bottles.push_back(put);
                CRoomBase::SetCursorItem(nullptr, nullptr, nullptr);
                ReleaseHeldBottle();
                show(put.item, true);
                Play(m_moveSound);
                return;
            }
        }
    }
    CRoomBase::OnClickWithCursorItem(dt);
}

// ---- drops and samples

void CBloodTyping::UpdateDrops(float dt) {
    // The index advances only past a drop still falling, since erasing shifts the rest down.
    for (std::size_t i = 0; i < m_drops.size();) {
        StructDrop& drop = *m_drops[i];
        const int result = drop.path.Update(drop.speed * dt);
        if (result == aCurve::REACHED_END || result == aCurve::NOT_PLAYING) {
            // The copy keeps the landed drop's text alive after the erase.
            const std::shared_ptr<StructDrop> landed = m_drops[i];
            m_drops.erase(m_drops.begin() + static_cast<std::ptrdiff_t>(i));
            ++m_dropsLanded;
            // Drops started before a new stage were no longer counted: the count stays at 0.
            m_dropsFalling = std::max(0, m_dropsFalling - 1);
            OnDropLanded(landed->text);
            continue;
        }
        drop.speed += kDropSpeedGrowth;
        ++i;
    }
}

void CBloodTyping::OnDropLanded(const std::u16string& text) {
    // Drops landing before the sample drop is placed, or after the room ends, are ignored.
    if (!m_samplePlaced) return;
    if (!m_sampleText.empty() && text == m_sampleText) {
        OnCorrectDrop();
        return;
    }
    // A wrong drop adds one more sample to the stage and redraws the bar lower.
    m_sampleTotal += 1.0f;
    UpdateProgress();
    // The wrong sound needs something on the cursor and an earlier landing; any other wrong
    // landing, the sample drop's included, plays the last-drop sound.
    if (m_wrongSound != nullptr && m_cursorItem != nullptr && m_firstLandingDone) {
        Play(m_wrongSound);
    } else {
        Play(m_lastSound);
    }
    m_firstLandingDone = true;
}

void CBloodTyping::UpdateProgress() {
    // With no bar height or no total the bar stays empty and the shelves run at base speed.
    if (!(m_barHeight > 0.0f) || !(m_sampleTotal > 0.0f)) {
        m_progressTarget = 0.0f;
        SetShelvesSpeedOffset(0.0f);
        return;
    }
    // The bar fills in step with samples done: height 200, total 4 and 1 done give 50, and a
    // speed-up of 10 pixels a second.
    m_progressTarget = std::min(m_barHeight, m_barHeight / m_sampleTotal * m_samplesDone);
    SetShelvesSpeedOffset(m_progressTarget * kSpeedUp / m_barHeight);
}

std::u16string CBloodTyping::SampleCaption() {
    // One drop takes the singular format, any other count the plural.
    const std::u16string& format = m_dropsNeeded == 1 ? m_oneDropFormat : m_manyDropsFormat;
    std::u16string text = string_formatW(format, m_dropsNeeded, m_sampleText);
    if (text.empty()) {
        // A format of no text was told at load.
        if (!format.empty() && m_badFormatsLogged.insert(format).second) {
            log_printf("%s(). Room '%s', %s '%s'", "CBloodTyping::PickNewSample", m_name.c_str(),
                       "the sample format does not fit a count and a text:", string_wideToUtf8(format).c_str());
        }
        // The fallback shows the count and the sample's text, as "3 ..." before it.
        text = string_fromIntW(m_dropsNeeded) + u" " + m_sampleText;
    }
    return text;
}

void CBloodTyping::PickNewSample() {
    if (m_display == nullptr) return;
    // Each sample needs one to four drops.
    m_dropsNeeded = static_cast<int32_t>(a_rand() % 4) + 1;
    std::vector<const SBottle*> candidates;
    for (const auto& shelf : m_shelves) {
        for (const SBottle& b : shelf->bottles) {
            // Bottles naming the current sample are left out, so a new sample always differs while
            // any other bottle exists; the pointers stay valid as nothing edits the shelves here.
            if (b.Text() != m_sampleText) candidates.push_back(&b);
        }
    }
    if (!candidates.empty()) {
        const SBottle& b = *candidates[static_cast<std::size_t>(a_rand()) % candidates.size()];
        m_sampleText = b.Text();
        m_sampleColor = b.colorIndex;
    } else if (m_holding && m_held.Text() != m_sampleText) {
        m_sampleText = m_held.Text();
        m_sampleColor = m_held.colorIndex;
    } else {
        log_printf("%s(). Room '%s', %s", "CBloodTyping::PickNewSample", m_name.c_str(),
                   "no other bottle to name: the sample stays");
    }
    // The display shows the sample in its bottle's colour.
    SetDisplay(SampleCaption(), ColorOf(m_sampleColor));
    m_dropsLanded = 0;
}

// Stops shelves, belt and conveyor, hides the Solve button, returns the held bottle, and clears
// m_samplePlaced so later landings count for nothing.
void CBloodTyping::EndRoom() {
    m_finished = true;
    m_belt.SetTarget(0.0f);
    SetShelvesSpeed(0.0f);
    Play(m_completedSound);
    if (m_conveyorSound != nullptr) m_conveyorSound->stop();
    m_conveyorOn = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    m_propertys.canSolve = false;
    ReturnHeldBottle();
    m_samplePlaced = false;
}

void CBloodTyping::OnCorrectDrop() {
    // Without a display no sample is ever named, and drops change nothing.
    if (m_display == nullptr) return;
    if (m_dropsNeeded > 0) {
        --m_dropsNeeded;
        Play(m_correctSound);
    }
    if (m_dropsNeeded == 0) {
        // m_dropsFalling no longer counts this drop, so another still falling means the sample was
        // over-poured: a new one is named and the stage takes a penalty sample. Needing 2 and
        // pouring 3, the second landing does this and the third is judged against the new sample.
        if (m_dropsFalling > 0) {
            PickNewSample();
            if (m_sampleTotal < kMaxPenaltyTotal) m_sampleTotal += 1.0f;
            Play(m_wrongSound);
        } else {
            m_samplesDone += 1.0f;
            Play(m_lastSound);
            // A finished stage names no next sample.
            if (m_samplesDone < m_sampleTotal) PickNewSample();
        }
    }
    UpdateProgress();
    // Until the stage's total is met the display shows the current sample and its count.
    if (m_samplesDone < m_sampleTotal) {
        SetDisplay(SampleCaption(), ColorOf(m_sampleColor));
        return;
    }
    std::u16string text;
    uint32_t color = kRed;
    // The variant ends the room; its finish text shows only where the finish item was still
    // hidden, and the display is blanked otherwise.
    if (m_variant) {
        if (m_finishVariant != nullptr && !m_finishVariant->IsVisible()) {
            text = GetText("CF_TEXT2_INV3");
            show(m_finishVariant, true);
            ReturnHeldBottle();
        }
        EndRoom();
    } else if (m_stage == 0) {
        if (m_finishStage1 != nullptr && !m_finishStage1->IsVisible()) {
            show(m_sample1, false);
            show(m_sample2, true);
            text = GetText("CF_TEXT2");
            show(m_finishStage1, true);
            ReturnHeldBottle();
            m_samplePlaced = false;
            Play(m_completedSound);
        }
    } else {
        if (m_finishStage2 != nullptr && !m_finishStage2->IsVisible()) {
            text = GetText("CF_TEXT2");
            show(m_finishStage2, true);
            ReturnHeldBottle();
            Play(m_completedSound);
        }
        EndRoom();
    }
    SetDisplay(text, color);
}

// ---- hints and Solve

bool CBloodTyping::IsHintAvailable() {
    // No hint while the interface shows a message; during the samples one is always there.
    if (m_interface != nullptr && m_interface->message.IsVisible()) return false;
    if (m_samplePlaced && !m_finished) return true;
    return CRoomBase::IsHintAvailable();
}

void CBloodTyping::ShowHint() {
    if (!m_samplePlaced) {
        CRoomBase::ShowHint();
        return;
    }
    // A hint counts as the last drop the sample needs, finishing it through OnCorrectDrop, with
    // its penalty if drops are still falling.
    m_dropsNeeded = 1;
    OnCorrectDrop();
}

void CBloodTyping::Solve() {
    // The base Solve picks the room's active items: the pipette stays in its holder.
    if (m_pipette != nullptr) m_pipette->SetDisabled(true);
    CRoomBase::Solve();
    m_propertys.canSolve = false;
    // A room already finished is left to the base Solve.
    if (m_finished) return;
    if (m_variant) {
        SetDisplay(GetText("CF_TEXT2_INV3"), kRed);
        show(m_finishVariant, true);
    } else {
        SetDisplay(GetText("CF_TEXT2"), kRed);
        // Outside the variant Solve shows stage two's finish item, whichever stage is in play.
        show(m_finishStage2, true);
    }
    m_conveyorOn = false;
    // The bar is drawn full at once.
    m_progressTarget = m_progress = m_barHeight;
    if (m_conveyorSound != nullptr) m_conveyorSound->stop();
    Play(m_completedSound);
    ReturnHeldBottle();
    if (m_pipette != nullptr) m_pipette->SetDisabled(true);
    m_finished = true;
    SetShelvesSpeed(0.0f);
    m_belt.SetTarget(0.0f);
}

// ---- drawing

void CBloodTyping::DrawBottleLabels(const SBottle& bottle, bool tilted) const {
    if (bottle.item == nullptr) return;
    const aVector2 at = bottle.item->GetPos();
    // The labels take the bottle's colour under the room's alpha.
    const uint32_t color = withRoomAlpha(ColorOf(bottle.colorIndex), m_alpha);
    // Fonts come from the GUI server and may be drawn by others, so size, colour and angle are put
    // back after each label.
    const auto draw = [&](const LabelSettings& label, const std::u16string& text) {
        aFont* font = label.font;
        if (font == nullptr) return;
        const float size = font->getSize();
        const uint32_t colour = font->getColor();
        const float angle = font->getAngle();
        font->setSize(label.fontSize);
        font->setColor(color);
        // The tilt is applied only over the drop zone; otherwise the font's own angle stays.
        if (tilted) font->setAngle(label.rotateAngle);
        const aVector2 offset = tilted ? label.posRotate : label.pos;
        font->drawText(at.x + offset.x, at.y + offset.y, text, kLabelFlags);
        font->setSize(size);
        font->setColor(colour);
        font->setAngle(angle);
    };
    draw(m_name1, bottle.label);
    draw(m_name2, bottle.number);
}

// The item must not be null; RenderItems passes only items it found as shelf bottles.
void CBloodTyping::DrawBottle(const SShelf& shelf, const SBottle& bottle) const {
    aGraphServer* gs = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    CSpyItem* item = bottle.item;
    aRect kept;
    if (gs != nullptr) {
        // The shelf clips its bottles inside the room's own clip.
        kept = gs->getViewport();
        // The clip is cut to the shelf so bottles past its ends are not drawn, and the room's clip
        // is restored after.
        gs->setViewport(shelf.rect.Intersect(kept));
    }
    const float a = item->GetAlpha();
    // The room's alpha is applied for this draw and taken off after.
    item->SetAlpha(a * m_alpha, false);
    item->Render();
    item->SetAlpha(a, false);
    DrawBottleLabels(bottle, false);
    if (gs != nullptr) gs->setViewport(kept);
}

void CBloodTyping::RenderItems() {
    // White, with the room's alpha as its alpha byte, for the strips.
    const uint32_t belt = (static_cast<uint32_t>(std::clamp(m_alpha, 0.0f, 1.0f) * 255.0f) << 24) | 0x00FFFFFFu;
    for (const auto& owned : m_items.GetItems()) {
        CSpyItem* item = owned.get();
        // The bar takes the place in the drawing order where the strips of every shelf and the
        // belt are drawn, right after it.
        if (item == m_progressBar && item != nullptr) {
            const aImage* picture = m_progress > 0.0f ? m_progressImage : nullptr;
            if (picture != nullptr) {
                const int32_t p = trunc32(m_progress);
                const int32_t width = item->GetRoundedWidth();
                const int32_t height = item->GetRoundedHeight();
                aRect source;
                // Only the bar's bottom p rows are drawn, in place: height 200 and progress 50
                // draw rows 150 to 200 at the item's y + 150.
                source.Set(0, clamp16(height - p), static_cast<uint16_t>(std::max(0, width)),
                           static_cast<uint16_t>(std::max(0, p)));
                const aVector2 at = item->GetPos();
                picture->Draw(aVector2{at.x, at.y + static_cast<float>(height - p)}, source, 0xFFFFFFFFu);
            } else {
                const float a = item->GetAlpha();
                item->SetAlpha(a * m_alpha, false);
                item->Render();
                item->SetAlpha(a, false);
            }
            for (const auto& shelf : m_shelves) shelf->strip.DrawStrip(m_resManager, m_name.c_str(), belt);
            m_belt.DrawStrip(m_resManager, m_name.c_str(), belt);
            continue;
        }
        int32_t shelf = -1;
        std::size_t index = 0;
        // Shelf bottles are drawn clipped to their shelf with their labels; hidden ones are
        // skipped.
        if (IsShelfBottle(item, &shelf, &index)) {
            if (item->IsVisible()) {
                const SShelf& s = *m_shelves[static_cast<std::size_t>(shelf)];
                DrawBottle(s, s.bottles[index]);
            }
            continue;
        }
        const float a = item->GetAlpha();
        item->SetAlpha(a * m_alpha, false);
        item->Render();
        item->SetAlpha(a, false);
    }
    // Drops are drawn over every item.
    DrawDrops();
}

void CBloodTyping::DrawDrops() const {
    if (m_dropImage == nullptr) return;
    // Every drop takes one colour: the pipette's until the first landing, then the held record's,
    // which ReleaseHeldBottle keeps after putting a bottle down.
    const uint32_t color = m_firstLandingDone ? ColorOf(m_held.colorIndex) : kPipetteDropColor;
    const float halfW = static_cast<float>(m_dropImage->GetWidth()) / 2.0f;
    const float halfH = static_cast<float>(m_dropImage->GetHeight()) / 2.0f;
    for (const auto& drop : m_drops) {
        float x = 0.0f;
        float y = 0.0f;
        // Each drop is centred on its path's current point.
        drop->path.GetPosition(x, y, nullptr);
        m_dropImage->DrawWhole(aVector2{x - halfW, y - halfH}, color);
    }
}

void CBloodTyping::RenderCursorItem() {
    if (!IsActive() || !m_holding || m_held.item == nullptr) {
        CRoomBase::RenderCursorItem();
        return;
    }
    // The tilt and m_pour are set while drawing, so pouring follows where the cursor was at the
    // last draw.
    const bool tilted = inside(m_bottleDropZone, m_mouseX, m_mouseY);
    m_held.item->SetAngle(tilted ? m_bottleAngle : 0.0f, false);
    m_pour = tilted;
    CRoomBase::RenderCursorItem();
    DrawBottleLabels(m_held, tilted);
}

// ---- the save block

aPayloadWriter& CBloodTyping::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    // The order must match LoadSelf field for field.
    CRoomBase::SaveSelf(system, out);
    out.writeFlag(m_pipetteFilled);
    out.writeFlag(m_samplePlaced);
    out.writeFlag(m_holding);
    out.writeFlag(m_pour);
    out.writeCount(m_drops.size());
    for (const auto& drop : m_drops) {
        out.writeFloat(drop->speed);
        writePath(out, drop->path);
        out.writeWString(drop->text);
    }
    out.writeCount(m_shelves.size());
    for (const auto& shelf : m_shelves) {
        out.writeFloat(shelf->loopLength);
        out.writeFloat(shelf->baseSpeed);
        out.writeFloat(shelf->targetSpeed);
        out.writeFloat(shelf->speed);
        out.writeFlag(shelf->forward);
        WriteRect16(out, shelf->rect);
        out.writeCount(shelf->bottles.size());
        for (const SBottle& b : shelf->bottles) writeBottle(out, b);
        shelf->strip.Save(out, this);
        out.writeInt(shelf->number);
    }
    // The hand's record is written whether or not a bottle is held.
    writeBottle(out, m_held);
    out.writeWString(m_sampleText);
    out.writeInt(m_dropsNeeded);
    out.writeInt(m_dropsFalling);
    out.writeInt(m_dropsLanded);
    out.writeFloat(m_sampleTotal);
    out.writeFloat(m_samplesDone);
    out.writeFloat(m_progressTarget);
    out.writeFloat(m_progress);
    out.writeFlag(m_finished);
    out.writeFlag(m_firstLandingDone);
    out.writeInt(m_stage);
    out.writeInt(m_sampleColor);
    out.writeInt(m_heldShelf);
    out.writeFlag(m_variant);
    out.writeFlag(m_conveyorOn);
    m_belt.Save(out, this);
    // The conveyor's sound state goes last.
    SaveSoundState(out, &m_conveyorSound);
    return out;
}

aPayloadReader& CBloodTyping::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    // The position the base block gave, placed again when the puzzle block is refused.
    const aVector2 place = m_pos;
    aPayloadReader block = TakePuzzleBlock(in);
    bool valid = true;
    // Items already owned by a record read, so no two records own one item.
    std::vector<const CSpyItem*> seen;
    // A bottle of a shelf, or the one in the hand, owns its item. The hand's record outside holding
    // owns none: earlier saves still named the bottle last put down there, which its shelf owns.
    const auto readBottle = [&](SBottle& b, bool ownsItem) {
        b.label = block.readWString();
        b.number = block.readWString();
        b.position = block.readFloat();
        b.colorIndex = block.readInt();
        LoadItemRef(block, b.item);
        b.x = block.readFloat();
        b.y = block.readFloat();
        valid = valid && AllFinite({b.position, b.x, b.y});
        if (!ownsItem) {
            b.item = nullptr;
            return;
        }
        // An owned item must be one of the clones, its colour one the room has, and not owned
        // twice.
        valid = valid && IsBottleItem(b.item) && m_colors.count(b.colorIndex) == 1 &&
                std::find(seen.begin(), seen.end(), b.item) == seen.end();
        seen.push_back(b.item);
    };

    const bool pipetteFilled = block.readFlag();
    const bool samplePlaced = block.readFlag();
    const bool holding = block.readFlag();
    const bool pour = block.readFlag();
    std::vector<std::shared_ptr<StructDrop>> drops(block.readCount(kDropSize));
    for (auto& drop : drops) {
        drop = std::make_shared<StructDrop>();
        drop->speed = block.readFloat();
        const uint32_t size = block.readUInt();
        // A path size past the block's bytes fails the block before any buffer is made.
        if (!block.ok() || size > block.remaining()) {
            block.fail();
            break;
        }
        std::vector<uint8_t> bytes(size);
        block.readBytes(bytes.data(), bytes.size());
        valid = valid && drop->path.Load(bytes.data(), bytes.size());
        drop->text = block.readWString();
        valid = valid && std::isfinite(drop->speed);
    }
    const uint32_t shelfCount = block.readCount(kShelfSize);
    // The records are applied onto the shelves the room built, so their count must match;
    // otherwise none are read.
    valid = valid && shelfCount == m_shelves.size();
    std::vector<SShelf> shelves(valid ? shelfCount : 0);
    for (std::size_t s = 0; s < shelves.size() && block.ok() && valid; ++s) {
        SShelf& shelf = shelves[s];
        shelf.loopLength = block.readFloat();
        shelf.baseSpeed = block.readFloat();
        shelf.targetSpeed = block.readFloat();
        shelf.speed = block.readFloat();
        shelf.forward = block.readFlag();
        // The rect is stored as placed, not room-relative.
        shelf.rect = ReadRect16(block);
        shelf.bottles.resize(block.readCount(kBottleSize));
        for (SBottle& b : shelf.bottles) readBottle(b, true);
        shelf.strip.Load(block, cItemRefReader(m_items));
        shelf.number = block.readInt();
        valid = valid && AllFinite({shelf.loopLength, shelf.baseSpeed, shelf.targetSpeed, shelf.speed,
                                    shelf.strip.GetPosition(), shelf.strip.GetSpeed(), shelf.strip.GetTargetSpeed(),
                                    shelf.strip.GetAcceleration()});
    }
    SBottle held;
    // The hand's record owns its item only while holding.
    readBottle(held, holding);
    const std::u16string sampleText = block.readWString();
    const int32_t dropsNeeded = block.readInt();
    const int32_t dropsFalling = block.readInt();
    const int32_t dropsLanded = block.readInt();
    const float sampleTotal = block.readFloat();
    const float samplesDone = block.readFloat();
    const float progressTarget = block.readFloat();
    const float progress = block.readFloat();
    const bool finished = block.readFlag();
    const bool firstLanding = block.readFlag();
    const int32_t stage = block.readInt();
    const int32_t sampleColor = block.readInt();
    const int32_t heldShelf = block.readInt();
    const bool variant = block.readFlag();
    const bool conveyorOn = block.readFlag();
    cItemScroller belt;
    belt.Load(block, cItemRefReader(m_items));
    const SoundBlock sound = ReadSoundBlock(block);
    // Counts must fit what the room makes: one to four drops needed or none, a stage of 0 or 1, a
    // known sample colour, and a real shelf for a held bottle.
    valid = valid && SoundBlockFinite(sound) && (!holding || IndexIn(heldShelf, m_shelves.size())) &&
            dropsNeeded >= 0 && dropsNeeded <= 4 && dropsFalling >= 0 && dropsLanded >= 0 && (stage == 0 || stage == 1) &&
            (m_colors.empty() || m_colors.count(sampleColor) == 1) &&
            AllFinite({sampleTotal, samplesDone, progressTarget, progress, belt.GetPosition(), belt.GetSpeed(),
                       belt.GetTargetSpeed(), belt.GetAcceleration()});
    // A refused block changes nothing of the puzzle; the position is applied again to place the
    // rectangles.
    if (!AcceptPuzzleBlock(*this, "CBloodTyping::LoadSelf", block, valid)) {
        SetPos(place);
        return in;
    }

    m_pipetteFilled = pipetteFilled;
    m_samplePlaced = samplePlaced;
    m_holding = holding;
    m_pour = pour;
    m_drops = std::move(drops);
    for (std::size_t s = 0; s < shelves.size(); ++s) {
        SShelf& mine = *m_shelves[s];
        const aRect settingsRect = mine.settingsRect;
        mine = std::move(shelves[s]);
        // Settings rects are not saved, so each shelf keeps its own.
        mine.settingsRect = settingsRect;
    }
    m_held = held;
    m_sampleText = sampleText;
    m_dropsNeeded = dropsNeeded;
    m_dropsFalling = dropsFalling;
    m_dropsLanded = dropsLanded;
    m_sampleTotal = sampleTotal;
    m_samplesDone = samplesDone;
    m_progressTarget = progressTarget;
    m_progress = progress;
    m_finished = finished;
    m_firstLandingDone = firstLanding;
    m_stage = stage;
    m_sampleColor = sampleColor;
    m_heldShelf = heldShelf;
    m_variant = variant;
    m_conveyorOn = conveyorOn;
    m_belt = belt;
    if (sound.present && m_conveyorSound != nullptr) sound_applyState(*m_conveyorSound, sound.state);
    // Bottles on the shelves are shown or hidden by their next move; the held one rides the cursor.
    for (const auto& shelf : m_shelves) {
        for (const SBottle& b : shelf->bottles) {
            // Shelf items go to their saved coordinates.
            if (b.item != nullptr) b.item->SetPos(aVector2{b.x, b.y}, false);
        }
    }
    if (m_holding && m_held.item != nullptr) {
        // The held item hides from its shelf's drawing and rides the cursor again.
        show(m_held.item, false);
        CRoomBase::SetCursorItem(m_held.item, m_held.item, nullptr);
    }
    return in;
}
