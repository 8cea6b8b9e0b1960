/*
 * Runs the videotape puzzle. AfterLoadInit reads the room's sounds, items and "TapeSettings". Each
 * Reset draws tapes by lot, forces one to the sought date and deals them into the shelf slots.
 * Clicks take tapes from slots, put them back or insert them, and press the recorder's keys, while
 * FrameMove drives the door and tape through m_deckState and m_tapeState and steps the replay
 * frames. m_stage goes from 0 through zoom (1), the print key (2) and printing (3) to completion
 * (4), and LoadSelf replaces live state only when the whole saved block checks out.
 */
#include "Rooms/Puzzles/VideoPuzzle.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Dialogs/CInGameInterface.h"
#include "Personages/CPersonage.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_resmanager.h"
#include "cConvert.h"
#include "gfx/a_font.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "gui/gui_server.h"
#include "items/CSpyItem.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_random.h"
#include "util/a_string.h"

namespace {

// More groups of lying tapes than any shelf holds.
constexpr int32_t kMostGroups = 99;
// The slots' items without a prefix in the settings: "SLOT" + n.
constexpr const char* kSlotPrefix = "SLOT";
// The angle of a standing tape. Lying tapes use 0, and the angle also chooses between the two
// cursor items when a tape is taken.
constexpr float kHalfPi = 1.5707964f;
// Door scale change per second. At 4 the door goes from full height (1) to open (0) in a quarter
// of a second.
constexpr float kDoorRate = 4.0f;
// Pixels per second that a shelf tape moves down while its group closes up.
constexpr float kSlideSpeed = 50.0f;
// Rows of the printout revealed per second. Printing ends once the progress passes the photo's
// height.
constexpr float kPrintSpeed = 50.0f;
// Height of the recorder's slot relative to the room. An inserted tape rises until its y reaches
// this plus the room's y.
constexpr float kTapeInY = 555.0f;
constexpr uint32_t kBlack = 0xFF000000u;
// Colours are ARGB. The date colour has no alpha of its own and gets the room's fade byte shifted
// into the top bits when drawn.
constexpr uint32_t kDateRgb = 0x00FAD702u;
// Text flags: centred both ways, right and centred vertically, centred vertically, all on whole pixels.
constexpr uint32_t kCentred = aFont::CENTER_X | aFont::CENTER_Y | aFont::SNAP;
constexpr uint32_t kRightMiddle = aFont::RIGHT | aFont::CENTER_Y | aFont::SNAP;
constexpr uint32_t kLeftMiddle = aFont::CENTER_Y | aFont::SNAP;
constexpr uint32_t kLabelOnTape = aFont::CENTER_X | aFont::CENTER_Y;

// Indices into kSoundNames and m_soundsOfRoom, so the order of the enum must match the order of
// the names.
enum Sound : std::size_t { SndTake, SndPut, SndInsert, SndEject, SndKey, SndFrame, SndZoom, SndPrint };
constexpr const char* kSoundNames[8] = {"cassette_take",       "cassette_put",  "cassette_insert", "cassette_eject",
                                        "video_press_key",     "frame_changing", "frame_zoom_in",   "frame_print"};

// The largest size of the tapes' and the stamp's letters, and the farthest a text is drawn from
// its place.
constexpr float kLargestLetters = 100.0f;
constexpr float kFarthest = 100000.0f;

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    string_split(text, ", ", out);
    return out;
}

// A list of `count` text ids of the room: one that is not is told, the room plays on `def`, or
// cannot be played where `def` is no such list either.
std::vector<std::string> readTextList(cRoomValues& values, const std::string& room, const char* key, const char* def,
                                      std::size_t count, const char* what) {
    // The validator given to Name accepts a value only when it splits into exactly `count` ids and
    // the room has a text for every one. The chosen value is then split again for the result.
    return split(values.Name(key, def, Need::Content, ValueKind::Text, what, [&values, &room, count](const std::string& v) {
        const std::vector<std::string> ids = split(v);
        return ids.size() == count && std::all_of(ids.begin(), ids.end(),
                                                  [&](const std::string& id) { return values.HasText(id, room); });
    }));
}

// "x y", each within kFarthest: the default for one that is not, told.
aVector2 readPlace(cRoomValues& values, const char* key, const aVector2& def) {
    // Floats is asked for exactly two values within ±kFarthest, which are taken as x and y.
    const std::vector<float> v = values.Floats(key, {def.x, def.y}, -kFarthest, kFarthest, 2);
    return aVector2{v[0], v[1]};
}

// Widens each character of the decimal text to one UTF-16 unit, which is enough for to_string's
// output. For example, -5 becomes u"-5".
std::u16string numberText(int32_t value) {
    const std::string s = std::to_string(value);
    return std::u16string(s.begin(), s.end());
}

// Matches the date that generation forces onto one tape: day 12, month index 6 (the seventh entry
// of the month lists), year 2009, morning. A tape drawn by lot can also match it, so more than one
// tape may pass.
bool isSoughtDate(const CVideoPuzzle::STape& tape) {
    return tape.day == 12 && tape.month == 6 && tape.year == 2009 && !tape.evening;
}

}  // namespace

// Both faders default to speed 10, one fading items in and the other out. canSolve starts true,
// and Reset later sets it from m_playable.
CVideoPuzzle::CVideoPuzzle() {
    m_propertys.canSolve = true;
    m_fadeIn.m_defaultSpeed = 10.0f;
    m_fadeIn.m_defaultFadeOut = false;
    m_fadeOut.m_defaultSpeed = 10.0f;
    m_fadeOut.m_defaultFadeOut = true;
}

CVideoPuzzle::~CVideoPuzzle() = default;

// A null sound is skipped, so callers can pass any entry of m_soundsOfRoom without checking it.
void CVideoPuzzle::Play(aSound* sound) {
    if (sound != nullptr) sound->play(false, -1.0f, -2.0f);
}

// Clamps m_alpha to 0..1 and scales it to a byte, truncating; 0.5 gives 127. Callers shift the
// result into the top byte of an ARGB colour.
uint32_t CVideoPuzzle::RoomAlphaByte() const {
    const float a = std::clamp(m_alpha, 0.0f, 1.0f);
    return static_cast<uint32_t>(a * 255.0f);
}

// ---- loading

void CVideoPuzzle::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    // Runs only while the room is still loading and its resources are done. The base init runs
    // first, before sounds, items and settings are read.
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    // Each sound entry is fetched by the name at the same index of kSoundNames.
    for (std::size_t i = 0; i < m_soundsOfRoom.size(); ++i) m_soundsOfRoom[i] = GetSound(kSoundNames[i]);
    LookUpItems();
    cRoomValues values(*this, m_roomIni);
    ReadSettings(values);
}

void CVideoPuzzle::ReadSettings(cRoomValues& values) {
    // Slots and frames are items of the room ("TapesPrefix" + n, "#N_FRAME" + n), and every tape
    // lies in a slot: a count the room cannot show keeps what the room has.
    const auto lastNumbered = [this](const std::string& prefix) {
        // Returns the highest n from 1 to the item count for which prefix + n names an item, not
        // how many such items exist. With SLOT1 and SLOT3 only it returns 3, and with an empty
        // prefix it returns 0.
        int32_t last = 0;
        const std::size_t items = std::min<std::size_t>(m_items.GetItemCount(), INT32_MAX);
        for (std::size_t n = 1; n <= items && !prefix.empty(); ++n) {
            if (m_items.HasItem(prefix + std::to_string(n))) last = static_cast<int32_t>(n);
        }
        return last;
    };
    const auto text = [](int32_t n) { return std::to_string(n); };
    // More tapes than slots lie beside the shelf; never more than the room's items could show.
    const int32_t mostTapes = static_cast<int32_t>(std::min<std::size_t>(m_items.GetItemCount(), INT32_MAX));
    const int32_t frames = lastNumbered("#N_FRAME");
    // The counts a section does not give follow the room's items and the other counts: a slot for
    // each slot item, as many tapes as slots, a frame for each frame item with the middle one the
    // best, a group for each "TapesHG" + n. The tapes are drawn by lot: without the section the room
    // plays on its own items, texts and fonts as its pictures place them.
    std::vector<std::pair<std::string, std::string>> defaults = {
        {"MonthsLetter", "M_L1, M_L2, M_L3, M_L4, M_L5, M_L6, M_L7, M_L8, M_L9, M_L10, M_L11, M_L12"},
        {"MonthsNames", "M_N1, M_N2, M_N3, M_N4, M_N5, M_N6, M_N7, M_N8, M_N9, M_N10, M_N11, M_N12"},
        {"TimePrefix", "T_AM, T_PM"},
        {"TapesH", "1, 2, 3"},
        {"TapesHG1", "1, 2, 3"},
        {"TimeStamp", "TAPE_STAMP"},
        {"NameTemplate", "TAPE_NAME"},
        {"TapesPrefix", kSlotPrefix},
        {"TapeInsertRect", "542 608 136 20"},
        {"TapesFont", "video_tapes"},
        {"TapesFontSize", "1"},
        {"PickTapeTextDelta", "60 16"},
        {"TimeStampFont", "video_stamp"},
        {"TimeStampFontFontSize", "1"},
        {"TimeStampPos", "752 276"},
        {"TapeCodePos", "448 66"},
        {"FrameCount", text(frames)}};
    // Where the section is there, a count that follows another is told missing once that one is read.
    const bool given = values.Optional("TapeSettings");
    // Without the section, the counts that depend on the room's items join the defaults now. With
    // the section, each is added by follow once the count it depends on has been read.
    if (!given) {
        const int32_t slots = lastNumbered(kSlotPrefix);
        // With 7 frame items, FrameBest defaults to (7 - 1) / 2 = 3, the middle frame counted from
        // 0. With no frame items it is 0.
        defaults.insert(defaults.end(), {{"SlotCount", text(slots)},
                                         {"TapeCount", text(std::min(slots, mostTapes))},
                                         {"FrameBest", text(std::max(frames - 1, 0) / 2)},
                                         {"TapesHGroups", "1"}});
    }
    values.Section("TapeSettings", std::move(defaults));
    // Adds one default to the given section after its input count is known. For example,
    // TapeCount's default follows the SlotCount actually read, not the room's slot items.
    const auto follow = [&values, given](const char* key, int32_t def) {
        if (given) values.Section("TapeSettings", {{key, std::to_string(def)}});
    };
    // The prefix must be read before the slot count, because the count is the highest numbered
    // item with that prefix.
    m_slotPrefix = values.ItemPrefix("TapesPrefix", kSlotPrefix);
    const int32_t slots = lastNumbered(m_slotPrefix);
    follow("SlotCount", slots);
    // The range is min(slots, 1)..slots. With 4 slot items the count may be 1 to 4; with none the
    // only value is 0.
    m_slotCount = values.Int("SlotCount", slots, std::min(slots, 1), slots);
    follow("TapeCount", std::min(m_slotCount, mostTapes));
    // Tapes may outnumber slots up to mostTapes. GenerateTapes gives the extra tapes no slot.
    m_tapeCount = values.Int("TapeCount", std::min(m_slotCount, mostTapes), std::min(mostTapes, 1), mostTapes);
    m_frameCount = values.Int("FrameCount", frames, std::min(frames, 1), frames);
    // The frame the replay stops at, counted from 0: one of the frames, the middle one without the key.
    const int32_t lastFrame = std::max(m_frameCount - 1, 0);
    follow("FrameBest", lastFrame / 2);
    m_bestFrameSetting = values.Int("FrameBest", lastFrame / 2, 0, lastFrame);
    // The months and the times of day name the tapes: without them there is nothing to try.
    m_monthsLetter = readTextList(values, m_name, "MonthsLetter",
                                  "M_L1, M_L2, M_L3, M_L4, M_L5, M_L6, M_L7, M_L8, M_L9, M_L10, M_L11, M_L12", 12,
                                  "list of 12 texts");
    m_monthsNames = readTextList(values, m_name, "MonthsNames",
                                 "M_N1, M_N2, M_N3, M_N4, M_N5, M_N6, M_N7, M_N8, M_N9, M_N10, M_N11, M_N12", 12,
                                 "list of 12 texts");
    m_timePrefix = readTextList(values, m_name, "TimePrefix", "T_AM, T_PM", 2, "list of 2 texts");
    // Taken after all list reads. When false, GenerateTapes makes no tapes, clicks go straight to
    // the base room and Reset offers no Solve.
    m_playable = values.Playable();
    // Slot numbers whose tapes lie flat (angle 0, horizontal image). Every other slot's tape
    // stands.
    m_lying = values.Ints("TapesH", {1, 2, 3}, 1, INT32_MAX);
    const std::string stamp = values.Text("TimeStamp", "TAPE_STAMP");
    const std::string name = values.Text("NameTemplate", "TAPE_NAME");
    // An empty key leaves the format empty. GenerateTapes falls back to blank-joined values
    // whenever formatting yields an empty text.
    m_stampFormat = stamp.empty() ? std::u16string() : GetText(stamp);
    m_nameFormat = name.empty() ? std::u16string() : GetText(name);
    m_insertRectSetting = values.Rect("TapeInsertRect", aRect{542, 608, 136, 20});
    m_tapesFont = values.Font("TapesFont", "video_tapes");
    m_tapesFontSize = values.Float("TapesFontSize", 1.0f, kAboveZero, kLargestLetters);
    m_labelOffset = readPlace(values, "PickTapeTextDelta", aVector2{60.0f, 16.0f});
    m_timeStampFont = values.Font("TimeStampFont", "video_stamp");
    m_timeStampFontSize = values.Float("TimeStampFontFontSize", 1.0f, kAboveZero, kLargestLetters);
    m_timeStampPos = readPlace(values, "TimeStampPos", aVector2{752.0f, 276.0f});
    m_tapeCodePos = readPlace(values, "TapeCodePos", aVector2{448.0f, 66.0f});
    // The groups are the keys "TapesHG" + n: without a count the room takes those it has.
    const std::vector<std::string> keys = values.Keys();
    // Counts consecutive keys TapesHG1, TapesHG2, … and stops at the first gap or at kMostGroups.
    // With TapesHG1 and TapesHG3 only, groups is 1.
    int32_t groups = 0;
    while (groups < kMostGroups &&
           std::find(keys.begin(), keys.end(), "TapesHG" + std::to_string(groups + 1)) != keys.end()) {
        ++groups;
    }
    follow("TapesHGroups", groups);
    // A count may name fewer groups than the keys found, never more, and 0 leaves the room without
    // groups.
    const int32_t groupCount = values.Int("TapesHGroups", groups, 0, groups);
    m_groupSlots.clear();
    for (int32_t n = 1; n <= groupCount; ++n) {
        // Each group is a list of slot numbers. Its order decides which of the group's heights
        // ArrangeGroups hands out first.
        m_groupSlots.push_back(values.Ints(("TapesHG" + std::to_string(n)).c_str(), {}, 1, INT32_MAX));
    }
}

void CVideoPuzzle::LookUpItems() {
    m_tapeCH = GetItem("#N_TAPE_CH");
    m_tapeCV = GetItem("#N_TAPE_CV");
    m_videoTape = GetItem("#N_VIDEO_TAPE");
    m_doorClose = GetItem("#N_DOOR_CLOSE");
    m_doorInsert = GetItem("#N_DOOR_INSERT");
    m_curTape = GetItem("#N_CUR_TAPE");
    m_tapeInsert = GetItem("#N_TAPE_INSERT");
    m_light = GetItem("#H_LIGHT");
    m_streaks = GetItem("#H_STREAKS");
    m_eject = GetItem("#N_EJECT");
    m_play = GetItem("#N_PLAY");
    m_stop = GetItem("#N_STOP");
    m_zoom = GetItem("#N_ZOOM");
    m_print = GetItem("#N_PRINT");
    // The four controls form two up/down pairs. The first steps m_digits[2] through 0..5, the
    // second steps m_digits[3] through 0..9, as OnClick pairs them.
    const char* controls[4] = {"#N_DIG30C", "#N_DIG31C", "#N_DIG40C", "#N_DIG41C"};
    for (std::size_t i = 0; i < 4; ++i) m_digitControls[i] = GetItem(controls[i]);
    // #N_DIG0 to #N_DIG3 mark the points where RenderDigit centres the images of m_digits[0] to
    // m_digits[3].
    for (std::size_t i = 0; i < 4; ++i) m_digitItems[i] = GetItem("#N_DIG" + std::to_string(i));
    m_videoBack = GetItem("#N_VIDEO_BACK");
    m_tree = GetItem("#N_TREE");
    m_photo = GetItem("#N_PRINT_FOTO");
    m_cover = GetItem("#N_PRINTER_NAKL");
    m_completeItem = GetItem("PUZZLE_COMPLETE");
}

// ---- generation

void CVideoPuzzle::GenerateTapes() {
    m_slots.clear();
    m_tapes.clear();
    m_frames.clear();
    m_groups.clear();
    // Slot positions below are taken at this room position. SetPos later shifts them by the
    // difference from m_slotOrigin.
    m_slotOrigin = m_pos;
    const int32_t slotCount = m_slotCount;
    // An unplayable room still gets its slots and frames, but no tapes.
    const int32_t tapeCount = m_playable ? m_tapeCount : 0;
    const int32_t frameCount = m_frameCount;
    const std::vector<std::string>& monthsLetter = m_monthsLetter;
    const std::vector<std::string>& monthsNames = m_monthsNames;
    const std::vector<std::string>& timePrefix = m_timePrefix;
    const std::u16string& stampFormat = m_stampFormat;
    const std::u16string& nameFormat = m_nameFormat;
    const aRect& rect = m_insertRectSetting;
    m_bestFrame = m_bestFrameSetting;
    // The rectangle is read in room coordinates and held at the room's position.
    m_insertRect = rect;
    // The rectangle is shifted by the room position, truncated with saturation, and then narrowed
    // to 16 bits.
    m_insertRect.x = static_cast<int16_t>(rect.x + c_truncSat<int32_t>(m_pos.x));
    m_insertRect.y = static_cast<int16_t>(rect.y + c_truncSat<int32_t>(m_pos.y));

    // Play state restarts with each generation: half-second frames, no frame shown, no tape held,
    // stage 0.
    m_frameInterval = 0.5f;
    m_frameIndex = -1;
    m_printProgress = 0.0f;
    m_frameItem = nullptr;
    m_tapeViewed = false;
    m_heldTape = 0;
    m_playing = false;
    // Zoom steps start at frame index 10. ShowFrame treats indices from 10 on as zoomed frames,
    // shown at once without the background and tree.
    m_zoomIndex = 10;
    m_reserved = false;
    m_taskAfterMessage = m_replayPending = m_waitForMessage = false;
    m_playCount = 0;
    m_stage = 0;

    // Frame items missing from the room are skipped. m_frames can then be shorter than frameCount,
    // and later frames move down to lower indices.
    for (int32_t i = 1; i <= frameCount; ++i) {
        if (CSpyItem* frame = GetItem("#N_FRAME" + std::to_string(i))) m_frames.push_back(frame);
    }
    // Without its month and time texts (told at load) the room has no tapes.
    if (tapeCount <= 0 || monthsLetter.size() != 12 || monthsNames.size() != 12 || timePrefix.size() != 2) return;

    // Each field is drawn on its own: month index 0..11, day 1..31, year 2001..2009 and evening 0
    // or 1.
    std::vector<int32_t> months, days, years, evenings;
    for (int32_t i = 0; i < tapeCount; ++i) {
        months.push_back(static_cast<int32_t>(a_rand() % 12));
        days.push_back(static_cast<int32_t>(a_rand() % 31 + 1));
        years.push_back(static_cast<int32_t>(a_rand() % 9 + 2001));
        evenings.push_back(static_cast<int32_t>(a_rand() & 1));
    }
    RandomShuffle(months);
    RandomShuffle(days);
    RandomShuffle(years);
    RandomShuffle(evenings);
    // One tape chosen by lot gets the sought date, so every generation with tapes has at least one
    // tape that isSoughtDate accepts.
    const std::size_t sought = static_cast<std::size_t>(a_rand()) % static_cast<std::size_t>(tapeCount);
    months[sought] = 6;
    days[sought] = 12;
    years[sought] = 2009;
    evenings[sought] = 0;

    // Slots are numbered from 1, and a missing slot item is skipped. Entry k of m_slots may
    // therefore be a higher slot number, and tapes are dealt in m_slots order.
    for (int32_t n = 1; n <= slotCount; ++n) {
        CSpyItem* item = GetItem(m_slotPrefix + std::to_string(n));
        if (item == nullptr) continue;
        auto slot = std::make_shared<SSlot>();
        // A slot listed in TapesH lies flat with the #N_TAPE_CH image. Any other slot stands at
        // kHalfPi with #N_TAPE_CV.
        const bool lies = std::find(m_lying.begin(), m_lying.end(), n) != m_lying.end();
        slot->angle = lies ? 0.0f : kHalfPi;
        if (aImageManager* images = Images()) slot->image = images->GetImage(lies ? "#N_TAPE_CH" : "#N_TAPE_CV", m_name.c_str());
        const aVector2 start = item->GetStartPos();
        // Slot positions are screen positions: the item's start position plus the room position.
        slot->position = aVector2{start.x + m_pos.x, start.y + m_pos.y};
        slot->targetY = slot->position.y;
        m_slots.push_back(std::move(slot));
    }

    bool nameLogged = false;
    bool stampLogged = false;
    for (int32_t i = 0; i < tapeCount; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        auto tape = std::make_shared<STape>();
        tape->number = i + 1;
        tape->month = months[k];
        tape->day = days[k];
        tape->year = years[k];
        tape->evening = evenings[k] != 0;
        const std::u16string letter = GetText(monthsLetter[static_cast<std::size_t>(tape->month)]);
        const std::u16string when = GetText(timePrefix[tape->evening ? 1 : 0]);
        const std::u16string monthName = GetText(monthsNames[static_cast<std::size_t>(tape->month)]);
        // The stamp hour is 6 for a morning tape and 18 for an evening one, matching the hour
        // digits set when the tape is inserted.
        const int32_t hour = tape->evening ? 18 : 6;
        // The label takes the month letter, the day, the year minus 1930 and the time-of-day text.
        // Day 12 of 2009 gives the numbers 12 and 79.
        tape->name = string_formatW(nameFormat, letter, tape->day, tape->year - 1930, when);
        // An empty result is taken as a format that does not fit these arguments. The fallback is
        // logged only once per generation.
        if (tape->name.empty()) {
            if (!nameLogged) {
                log_printf("CVideoPuzzle::GenerateTapes(). Room '%s', the label format takes no text, two numbers "
                           "and a text: the values are joined by blanks",
                           m_name.c_str());
                nameLogged = true;
            }
            tape->name = letter + u" " + numberText(tape->day) + u" " + numberText(tape->year - 1930) + u" " + when;
        }
        tape->stamp = string_formatW(stampFormat, monthName, tape->day, tape->year, hour);
        if (tape->stamp.empty()) {
            if (!stampLogged) {
                log_printf("CVideoPuzzle::GenerateTapes(). Room '%s', the stamp format takes no text and three "
                           "numbers: the values are joined by blanks",
                           m_name.c_str());
                stampLogged = true;
            }
            tape->stamp = monthName + u" " + numberText(tape->day) + u" " + numberText(tape->year) + u" " +
                          numberText(hour);
        }
        // The first m_slots.size() tapes fill the slots in order, and each slot's homeTape is that
        // tape's number. Tapes beyond the slot count get no slot.
        if (k < m_slots.size()) {
            SSlot& slot = *m_slots[k];
            slot.homeTape = slot.currentTape = i + 1;
            slot.hasTape = true;
        }
        m_tapes.push_back(std::move(tape));
    }

    // Groups are rebuilt from the settings on every generation, dropping any order that
    // ArrangeGroups made before.
    for (const std::vector<int32_t>& slots : m_groupSlots) {
        TapeGroup group;
        group.slots = slots;
        m_groups.push_back(std::move(group));
    }
}

// Only a room that has reached ROOM_INITED resets. The state is cleared first, then GenerateTapes
// draws a fresh set by lot.
void CVideoPuzzle::Reset() {
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    m_complete = false;
    m_digits = {0, 0, 0, 0};
    m_hintIndex = 1;
    m_goodTapeIn = false;
    m_digitEntry = false;
    m_deckState = DeckIdle;
    m_tapeState = TapeNone;
    m_heldTape = 0;
    m_insertedTape = 0;
    m_stampTape = 0;
    // At 1 the door is at full height. The deck states move it towards 0 when opening and stop at
    // 0.5 when half open.
    m_door = 1.0f;
    m_tapeSpeed = 0.0f;
    m_frameTimer = 0.0f;
    m_frameCounter = m_frameTarget = 0;
    m_fadeIn.Clear();
    m_fadeOut.Clear();
    m_cursorMissLogged = false;
    GenerateTapes();
    // Fonts and pictures once per Reset: a missing one is logged here, not in every frame.
    GUI::Server* gui = GUI::Server::getSingletonPtr();
    m_tapesFontPtr = gui != nullptr && !m_tapesFont.empty() ? gui->GetFont(m_tapesFont) : nullptr;
    m_timeStampFontPtr = gui != nullptr && !m_timeStampFont.empty() ? gui->GetFont(m_timeStampFont) : nullptr;
    m_photoImage = m_coverImage = nullptr;
    m_digitImages.fill(nullptr);
    if (aImageManager* images = Images()) {
        if (m_photo != nullptr) m_photoImage = images->GetImage("#N_PRINT_FOTO", m_name.c_str());
        if (m_cover != nullptr) m_coverImage = images->GetImage("#N_PRINTER_NAKL", m_name.c_str());
        // Only digit images the image manager has are fetched. A missing one stays null, and
        // RenderDigit draws nothing for that digit.
        for (std::size_t d = 0; d < 10; ++d) {
            const std::string name = "#n_num" + std::to_string(d);
            if (images->HasImage(name.c_str(), m_name.c_str())) m_digitImages[d] = images->GetImage(name.c_str(), m_name.c_str());
        }
    }
    // Reserves room for the stamp text that RenderItems rebuilds every frame.
    m_dateText.reserve(128);
    // A room without its texts offers no Solve: there is nothing to solve.
    m_propertys.canSolve = m_playable;
}

// ---- records

const CVideoPuzzle::STape* CVideoPuzzle::GetTape(int32_t number) const {
    // Tape numbers run from 1 to m_tapes.size(). 0 or any out-of-range number gives null, so 0
    // works as "no tape" throughout.
    if (number < 1 || static_cast<std::size_t>(number) > m_tapes.size()) return nullptr;
    return m_tapes[static_cast<std::size_t>(number - 1)].get();
}

const std::u16string* CVideoPuzzle::GetTapeName(int32_t tape) const {
    const STape* t = GetTape(tape);
    return t != nullptr ? &t->name : nullptr;
}

// Finds a slot by the tape it was dealt. Group lists are matched against homeTape here, and the
// first match wins.
CVideoPuzzle::SSlot* CVideoPuzzle::FindSlot(int32_t homeTape) const {
    for (const auto& slot : m_slots) {
        if (slot->homeTape == homeTape) return slot.get();
    }
    return nullptr;
}

bool CVideoPuzzle::IsSoughtTape(int32_t tape) const {
    const STape* t = GetTape(tape);
    return t != nullptr && isSoughtDate(*t);
}

// ---- play

void CVideoPuzzle::SetRoomTask(const char* text) {
    // The task text is recorded with the personage when there is one, and the room then refreshes
    // for it.
    if (CPersonage* personage = Services().Personage()) personage->ChangeRoomInfo(m_name, "RoomTask", text);
    RefreshForPersonage();
}

bool CVideoPuzzle::MessageShown() const { return m_interface != nullptr && m_interface->message.IsVisible(); }

void CVideoPuzzle::HideSolveButton() {
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
}

// wantTape chooses slots holding a tape (to take one) or empty slots (to put one back). Sliding
// slots and slots without an image are skipped. The hit box is the image size at the truncated
// position, and the first slot in m_slots order that contains the mouse wins.
CVideoPuzzle::SSlot* CVideoPuzzle::SlotUnderMouse(bool wantTape) const {
    for (const auto& slot : m_slots) {
        if (slot->sliding != 0 || slot->image == nullptr) continue;
        if (wantTape ? slot->currentTape <= 0 : slot->hasTape) continue;
        const int32_t x = c_truncSat<int32_t>(slot->position.x);
        const int32_t y = c_truncSat<int32_t>(slot->position.y);
        const int16_t mx = static_cast<int16_t>(m_mouseX);
        const int16_t my = static_cast<int16_t>(m_mouseY);
        if (x <= mx && mx < x + slot->image->GetWidth() && y <= my && my < y + slot->image->GetHeight()) {
            return slot.get();
        }
    }
    return nullptr;
}

// Returns false and changes nothing unless the focused item is one of the pair. The digit wraps:
// with max 5, up from 5 gives 0 and down from 0 gives 5.
bool CVideoPuzzle::StepDigit(CSpyItem* up, CSpyItem* down, int32_t& digit, int32_t max) {
    if (m_focusedItem == nullptr || up == nullptr || down == nullptr) return false;
    if (m_focusedItem == up) {
        ++digit;
    } else if (m_focusedItem == down) {
        --digit;
    } else {
        return false;
    }
    if (digit < 0) digit = max;
    if (digit > max) digit = 0;
    Play(m_soundsOfRoom[SndKey]);
    return true;
}

// Closes up each group. Slots with tapes keep their order at the front, empty slots go to the
// back, and the heights read in the old order are handed out in the new one. For A at y 30, B at
// 20 (empty) and C at 10, the order becomes A, C, B: A stays, C slides from 10 to 20, and B jumps
// to 10.
void CVideoPuzzle::ArrangeGroups() {
    for (TapeGroup& group : m_groups) {
        group.moving = false;
        std::vector<float> ys;
        std::vector<int32_t> kept;
        std::vector<int32_t> empties;
        for (int32_t number : group.slots) {
            const SSlot* slot = FindSlot(number);
            // A group number with no slot adds no height and is skipped in the second pass without
            // using one.
            if (slot != nullptr) {
                // A slot on its way holds the place it goes to.
                ys.push_back(slot->sliding != 0 ? slot->targetY : slot->position.y);
                if (!slot->hasTape) {
                    empties.push_back(number);
                    continue;
                }
            }
            kept.push_back(number);
        }
        kept.insert(kept.end(), empties.begin(), empties.end());
        group.slots = std::move(kept);
        std::size_t k = 0;
        for (int32_t number : group.slots) {
            SSlot* slot = FindSlot(number);
            if (slot == nullptr || k >= ys.size()) continue;
            const float y = ys[k++];
            if (!slot->hasTape) {
                slot->position.y = y;
                slot->targetY = y;
                slot->sliding = 0;
            } else if (slot->position.y != y) {
                slot->sliding = 1;
                slot->targetY = y;
            } else {
                slot->sliding = 0;
                slot->targetY = y;
            }
        }
    }
}

// Moves each sliding slot down by kSlideSpeed * dt and snaps it to targetY once it passes the
// target, so a target above the slot is reached in the first frame. At 50 px/s and dt 0.02, a tape
// moves 1 px per frame.
void CVideoPuzzle::UpdateSlidingTapes(float dt) {
    for (TapeGroup& group : m_groups) {
        bool moving = false;
        for (int32_t number : group.slots) {
            SSlot* slot = FindSlot(number);
            if (slot == nullptr || slot->sliding == 0) continue;
            slot->position.y += kSlideSpeed * dt;
            if (slot->targetY < slot->position.y) {
                slot->sliding = 0;
                slot->position.y = slot->targetY;
            }
            moving = moving || slot->sliding != 0;
        }
        group.moving = moving;
    }
}

// An index outside m_frames does nothing. Below 10 the background and tree fade in if hidden; from
// 10 on they are hidden. The frame picture itself shows only with the sought tape in: the previous
// one fades out and the next fades in, or appears at once when zoomed.
void CVideoPuzzle::ShowFrame() {
    if (m_frameIndex < 0 || static_cast<std::size_t>(m_frameIndex) >= m_frames.size()) return;
    if (m_videoBack != nullptr && m_tree != nullptr) {
        if (m_frameIndex >= 10) {
            m_videoBack->SetVisible(false);
            m_tree->SetVisible(false);
        } else {
            if (!m_videoBack->IsVisible()) m_fadeIn.StartFade(m_videoBack);
            if (!m_tree->IsVisible()) m_fadeIn.StartFade(m_tree);
        }
    }
    if (!m_goodTapeIn) return;
    CSpyItem* next = m_frames[static_cast<std::size_t>(m_frameIndex)];
    if (m_frameItem != nullptr && m_frameItem != next) m_fadeOut.StartFade(m_frameItem);
    if (m_frameIndex >= 10) {
        next->SetAlpha(1.0f, true);
        next->SetVisible(true);
    } else {
        m_fadeIn.StartFade(next);
    }
    m_frameItem = next;
}

// With the sought tape in, only the current frame is hidden. Otherwise the background and tree
// fade out.
void CVideoPuzzle::ClearScreen() {
    if (m_goodTapeIn) {
        if (m_frameItem != nullptr) m_frameItem->SetVisible(false);
        return;
    }
    if (m_videoBack != nullptr && m_tree != nullptr) {
        if (m_videoBack->IsVisible()) m_fadeOut.StartFade(m_videoBack);
        if (m_tree->IsVisible()) m_fadeOut.StartFade(m_tree);
    }
}

void CVideoPuzzle::CompletePuzzle() {
    if (m_complete) return;
    m_complete = true;
    if (m_completeItem != nullptr) m_completeItem->SetVisible(true);
}

// Uses #N_TAPE_CH for angle 0 and #N_TAPE_CV otherwise. If that item is missing, the take is
// refused and logged once per Reset.
bool CVideoPuzzle::HeldCursorItem(float angle, CSpyItem*& item) {
    item = angle == 0.0f ? m_tapeCH : m_tapeCV;
    if (item != nullptr) return true;
    if (!m_cursorMissLogged) {
        log_printf("CVideoPuzzle::OnClick(). Room '%s', no cursor item '%s': the tape stays in its slot", m_name.c_str(),
                   angle == 0.0f ? "#N_TAPE_CH" : "#N_TAPE_CV");
        m_cursorMissLogged = true;
    }
    return false;
}

// The order of checks matters. Taking a shelf tape is tried before any focused item, then the
// stage-2 print key, taking the tape out of the recorder, Eject, the digit keys, Play, Stop/Eject
// during the best view, and the stage-1 keys. Anything unmatched goes to the base room.
void CVideoPuzzle::OnClick(float dt) {
    if (!m_mouseClicked || !m_playable) {
        CRoomBase::OnClick(dt);
        return;
    }
    if (!m_complete) {
        // Taking a tape empties the slot and closes up its group at once. The tape's number stays
        // in m_heldTape until it is placed.
        if (SSlot* slot = SlotUnderMouse(true)) {
            CSpyItem* cursor = nullptr;
            if (HeldCursorItem(slot->angle, cursor)) {
                m_heldTape = slot->currentTape;
                m_heldAngle = slot->angle;
                slot->hasTape = false;
                slot->currentTape = 0;
                ArrangeGroups();
                SetCursorItem(cursor, cursor, nullptr);
                Play(m_soundsOfRoom[SndTake]);
                return;
            }
        }
    }
    CSpyItem* focused = m_focusedItem;
    if (focused == nullptr || m_complete) {
        CRoomBase::OnClick(dt);
        return;
    }
    // In stage 2 only the print key acts. It starts printing (stage 3), which FrameMove carries on
    // to completion.
    if (m_stage == 2) {
        if (focused == m_print) {
            m_stage = 3;
            HideSolveButton();
            Play(m_soundsOfRoom[SndKey]);
            Play(m_soundsOfRoom[SndPrint]);
        } else {
            ShowMessage("PUZZLE4_TASK");
        }
        return;
    }
    if (focused == m_curTape && m_curTape != nullptr && m_insertedTape > 0 && m_stage == 1 && m_goodTapeIn) {
        // The best view is on the screen: the tape stays in, as Stop and Eject say.
        ShowMessage("MSG_STOP_EJECT");
        return;
    }
    // Taking the tape out sets DeckTakenOut, which FrameMove turns into closing the door on the
    // next frame.
    if (focused == m_curTape && m_curTape != nullptr && m_insertedTape > 0) {
        if (m_goodTapeIn && m_stage == 0) {
            // The sought tape leaves the recorder: its playback stops and starts over once it is in again.
            m_playing = m_replayPending = m_waitForMessage = false;
            m_playCount = 0;
        }
        m_goodTapeIn = false;
        m_digitEntry = false;
        m_heldTape = m_insertedTape;
        m_insertedTape = 0;
        SetCursorItem(m_curTape, m_curTape, nullptr);
        if (m_tapeInsert != nullptr) m_tapeInsert->SetVisible(false);
        m_deckState = DeckTakenOut;
        m_tapeState = TapeNone;
        Play(m_soundsOfRoom[SndTake]);
        return;
    }
    // Eject works only for a wrong tape that is fully in with the door closed. The sought tape is
    // never ejected this way.
    if (focused == m_eject && m_tapeState == TapeIn && m_deckState == DeckClosed && !m_goodTapeIn) {
        m_deckState = DeckEject;
        Play(m_soundsOfRoom[SndEject]);
        return;
    }
    // The digit keys act only while m_digitEntry is set: from inserting the sought tape until its
    // first play starts.
    if (m_digitEntry) {
        if (StepDigit(m_digitControls[0], m_digitControls[1], m_digits[2], 5) ||
            StepDigit(m_digitControls[2], m_digitControls[3], m_digits[3], 9)) {
            return;
        }
    }
    if (focused == m_play && m_insertedTape > 0 && !m_playing) {
        // The minutes are right for 24, 25 or 26 on the last two digits. 2 and 5 passes; 3 and 0
        // does not.
        const bool minutesRight = m_digits[2] == 2 && m_digits[3] >= 4 && m_digits[3] <= 6;
        // The first play of the sought tape runs frames 1 to 9. m_replayPending makes its end
        // count as a play in FrameMove.
        if (m_playCount == 0 && m_goodTapeIn) {
            if (minutesRight) {
                m_playing = true;
                m_frameTimer = m_frameInterval;
                m_frameCounter = 0;
                m_frameTarget = 9;
                m_replayPending = true;
                m_digitEntry = false;
                Play(m_soundsOfRoom[SndKey]);
            } else {
                ShowMessage("PUZZLE2_TASK");
            }
        } else if (m_playCount == 0 && !m_goodTapeIn && m_tapeState == TapeIn) {
            ShowMessage("MSG_BAD_PLAY");
        } else if (m_playCount == 2 && m_goodTapeIn) {
            ShowMessage("MSG_BESTVIEW");
        }
        return;
    }
    // In stage 1, once both plays are done, Stop and Eject show a message instead of acting.
    if (m_stage == 1 && m_insertedTape > 0 && m_goodTapeIn && m_playCount == 2 && (focused == m_stop || focused == m_eject)) {
        ShowMessage("MSG_STOP_EJECT");
        return;
    }
    if (m_stage == 1) {
        if (focused == m_print) {
            ShowMessage("PUZZLE3_TASK");
            return;
        }
        // Each zoom click shows the next frame from index 10 on. With 14 frames the fourth click
        // shows 13 and moves to stage 2. With 10 or fewer frames the first click shows nothing and
        // moves to stage 2 at once.
        if (focused == m_zoom) {
            m_frameIndex = m_zoomIndex;
            m_tapeViewed = false;
            ClearScreen();
            ShowFrame();
            Play(m_soundsOfRoom[SndZoom]);
            ++m_zoomIndex;
            if (m_zoomIndex > static_cast<int32_t>(m_frames.size()) - 1) {
                m_stage = 2;
                ShowMessage("MSG_FIN_ZOOM");
                SetRoomTask("PUZZLE4_TASK");
            }
            return;
        }
    }
    CRoomBase::OnClick(dt);
}

// While a tape is held, hovering over an empty slot sets m_heldAngle even without a click, so the
// cursor takes that slot's orientation. A click drops the tape there.
void CVideoPuzzle::OnClickWithCursorItem(float dt) {
    if (m_cursorItem == nullptr || m_complete || !m_playable) {
        CRoomBase::OnClickWithCursorItem(dt);
        return;
    }
    if (m_heldTape > 0) {
        if (SSlot* slot = SlotUnderMouse(false)) {
            m_heldAngle = slot->angle;
            if (m_mouseClicked) {
                slot->currentTape = m_heldTape;
                slot->hasTape = true;
                SetCursorItem(nullptr, nullptr, nullptr);
                ArrangeGroups();
                Play(m_soundsOfRoom[SndPut]);
                m_heldTape = 0;
                return;
            }
        }
    }
    if (m_mouseClicked) {
        // The held tape goes in only when the recorder is empty, the door is focused and the
        // cursor has become the video tape item, which RenderCursorItem sets over the insert
        // rectangle.
        if (m_insertedTape == 0 && m_heldTape > 0 && m_focusedItem == m_doorClose && m_doorClose != nullptr &&
            m_cursorItem == m_videoTape) {
            SetCursorItem(nullptr, nullptr, nullptr);
            m_insertedTape = m_heldTape;
            m_heldTape = 0;
            m_deckState = DeckInserted;
            m_tapeState = TapeInserted;
            Play(m_soundsOfRoom[SndInsert]);
            return;
        }
        // While a tape is sticking out (TapeOut), clicking it or the insert door swaps the held
        // and inserted tapes. TapeSwapped then sends the new one in.
        if (m_heldTape > 0 && m_insertedTape > 0 && m_tapeState == TapeOut && m_focusedItem != nullptr &&
            (m_focusedItem == m_curTape || m_focusedItem == m_doorInsert)) {
            std::swap(m_heldTape, m_insertedTape);
            m_tapeState = TapeSwapped;
            Play(m_soundsOfRoom[SndInsert]);
            return;
        }
        // With a wrong tape in and the door closed, clicking the door while holding another tape
        // ejects the current one first.
        if (!m_goodTapeIn && m_heldTape > 0 && m_insertedTape > 0 && m_deckState == DeckClosed &&
            m_focusedItem == m_doorClose && m_doorClose != nullptr) {
            m_deckState = DeckEject;
            Play(m_soundsOfRoom[SndEject]);
            return;
        }
    }
    CRoomBase::OnClickWithCursorItem(dt);
}

// Animation runs only while the room is active, and the base FrameMove runs either way.
int32_t CVideoPuzzle::FrameMove(float dt, bool frozen) {
    if (IsActive()) {
        m_fadeOut.Update(dt);
        m_fadeIn.Update(dt);

        // One-frame states (DeckInserted, DeckEject, DeckTapeIn, DeckTakenOut) only set up the
        // next moving state. At kDoorRate 4 and 60 frames per second, the door takes 15 frames to
        // open or close.
        switch (m_deckState) {
            case DeckInserted:
                m_deckState = DeckOpening;
                m_door = 1.0f;
                break;
            case DeckOpening:
                m_door -= kDoorRate * dt;
                if (m_door < 0.0f) {
                    m_door = 0.0f;
                    m_deckState = DeckOpen;
                }
                break;
            case DeckHalfOpen:
                // Half open stops at 0.5 and stays there until another state is set.
                m_door = std::max(0.5f, m_door - kDoorRate * dt);
                break;
            case DeckClosing:
                m_door += kDoorRate * dt;
                if (m_door > 1.0f) {
                    m_door = 1.0f;
                    m_deckState = DeckClosed;
                }
                break;
            // Ejecting clears all four digits and sends the tape out at 70 px/s, starting from the
            // full door.
            case DeckEject:
                m_door = 1.0f;
                m_deckState = DeckHalfOpen;
                m_tapeState = TapeComingOut;
                m_tapeSpeed = 70.0f;
                m_digits = {0, 0, 0, 0};
                break;
            case DeckTapeIn:
            case DeckTakenOut:
                m_deckState = DeckClosing;
                break;
            default:
                break;
        }
        // The door item is scaled vertically by m_door only while it moves.
        if ((m_deckState == DeckOpening || m_deckState == DeckHalfOpen || m_deckState == DeckClosing) &&
            m_doorClose != nullptr) {
            m_doorClose->SetZoom(aVector2{1.0f, m_door}, false, true);
        }

        switch (m_tapeState) {
            case TapeInserted:
                // The tape starts from its item's start position. The light and streak animations
                // are started only if they are not already showing.
                if (m_curTape != nullptr && m_doorClose != nullptr) {
                    const aVector2 start = m_curTape->GetStartPos();
                    m_curTape->SetPos(aVector2{start.x + m_pos.x, start.y + m_pos.y}, true);
                    m_curTape->SetVisible(true);
                    m_tapeSpeed = 35.0f;
                    m_tapeState = TapeGoingIn;
                    for (CSpyItem* item : {m_light, m_streaks}) {
                        if (item != nullptr && !item->IsVisible()) {
                            item->PlayAnim(false);
                            item->SetVisible(true);
                        }
                    }
                }
                break;
            case TapeGoingIn:
                if (m_curTape != nullptr) {
                    aVector2 p = m_curTape->GetPos();
                    p.y -= dt * m_tapeSpeed;
                    // Speed grows by 2% each frame. From 35 it is about 35 * 1.02^30 ≈ 63 after 30
                    // frames.
                    m_tapeSpeed *= 1.02f;
                    // The recorder's slot, in room coordinates.
                    const float inY = kTapeInY + m_pos.y;
                    // On arrival the tape is checked. The sought date sets m_goodTapeIn and allows
                    // digit entry, and the hour digits show 06 or 18 from the tape's time of day.
                    if (p.y < inY) {
                        p.y = inY;
                        m_tapeState = TapeIn;
                        m_deckState = DeckTapeIn;
                        m_frameIndex = 0;
                        if (const STape* tape = GetTape(m_insertedTape)) {
                            m_goodTapeIn = m_digitEntry = isSoughtDate(*tape);
                            m_digits[0] = tape->evening ? 1 : 0;
                            m_digits[1] = tape->evening ? 8 : 6;
                        }
                        ShowFrame();
                        if (m_goodTapeIn) {
                            ShowMessage("MSG_GOOD_TAPE");
                            SetRoomTask("PUZZLE2_TASK");
                            m_taskAfterMessage = true;
                        } else {
                            ShowMessage("MSG_BAD_TAPE");
                        }
                        m_tapeViewed = true;
                    }
                    m_curTape->SetPos(p, true);
                }
                break;
            case TapeComingOut:
                if (m_curTape != nullptr) {
                    // A negative speed is replaced by 1 so the tape still comes out. Speed then
                    // falls 2% per frame; 70 becomes about 68.6 after one frame.
                    if (m_tapeSpeed < 0.0f) m_tapeSpeed = 1.0f;
                    aVector2 p = m_curTape->GetPos();
                    p.y += dt * m_tapeSpeed;
                    m_tapeSpeed /= 1.02f;
                    const float outY = m_curTape->GetStartPos().y + m_pos.y;
                    // Reaching its start position leaves the tape sticking out (TapeOut) and
                    // closes any open message.
                    if (p.y > outY) {
                        p.y = outY;
                        m_tapeState = TapeOut;
                        if (m_interface != nullptr) m_interface->message.Close();
                    }
                    m_curTape->SetPos(p, true);
                }
                break;
            case TapeSwapped:
                m_tapeState = TapeGoingIn;
                m_tapeSpeed = 35.0f;
                break;
            default:
                break;
        }

        // Every m_frameInterval seconds the counter advances one frame until it reaches
        // m_frameTarget, and one more tick stops the playback. With interval 0.5 and target 9, the
        // first play takes about 5 seconds.
        if (m_playing) {
            if (m_frameTimer > 0.0f) {
                m_frameTimer -= dt;
            } else {
                m_frameTimer = m_frameInterval;
                if (m_frameCounter >= m_frameTarget) {
                    m_playing = false;
                    // The first counted play shows a message and waits for it to close. The
                    // second, the replay to m_bestFrame, puts the room in stage 1.
                    if (m_replayPending) {
                        m_replayPending = false;
                        ++m_playCount;
                        if (m_playCount == 1) {
                            ShowMessage("MSG_PLAY_1");
                            m_waitForMessage = true;
                            SetRoomTask("PUZZLE3_TASK");
                        } else if (m_playCount == 2) {
                            m_stage = 1;
                        }
                    }
                } else {
                    ++m_frameCounter;
                    m_frameIndex = m_frameCounter;
                    if (m_frameItem != nullptr) m_fadeOut.StartFade(m_frameItem);
                    Play(m_soundsOfRoom[SndFrame]);
                    ShowFrame();
                }
            }
        }
        // Once the message is closed, the replay starts from frame 0 and runs to m_bestFrame.
        if (m_waitForMessage && !MessageShown()) {
            m_waitForMessage = false;
            m_replayPending = true;
            m_playing = true;
            m_frameIndex = 0;
            ClearScreen();
            ShowFrame();
            m_frameTimer = m_frameInterval;
            m_frameCounter = 0;
            m_frameTarget = m_bestFrame;
        }
        if (m_taskAfterMessage && !MessageShown()) {
            m_taskAfterMessage = false;
            ShowMessage("PUZZLE2_TASK");
        }
        UpdateSlidingTapes(dt);
        // Printing reveals rows until the progress passes the photo's height; a 200-pixel photo
        // takes 4 seconds at 50 px/s. Without the photo or cover, completion comes at once.
        if (m_stage == 3) {
            if (m_photo != nullptr && m_cover != nullptr) {
                m_printProgress += kPrintSpeed * dt;
                if (m_photo->GetHeight() < m_printProgress) {
                    m_photo->SetVisible(true);
                    m_cover->SetVisible(true);
                    m_stage = 4;
                    CompletePuzzle();
                }
            } else {
                // Without the photo or its cover there is nothing to print: the room completes now.
                m_stage = 4;
                CompletePuzzle();
            }
        }
    }
    return CRoomBase::FrameMove(dt, frozen);
}

// ---- hints and Solve

bool CVideoPuzzle::IsHintAvailable() { return m_playable && m_stage != 3 && m_stage != 4; }

// With the sought tape in, stages 1 and 2 give one fixed hint. Before that, right minutes add the
// Play key to the first hint list and use the base hint, and wrong minutes give another message.
// Without the sought tape, PUZ_HINT1 to PUZ_HINT5 rotate, with 1 following 5.
void CVideoPuzzle::ShowHint() {
    if (m_goodTapeIn) {
        if (m_stage == 1 || m_stage == 2) {
            ShowMessage("PUZ_HINT7");
            return;
        }
        const bool minutesRight = m_digits[2] == 2 && m_digits[3] >= 4 && m_digits[3] <= 6;
        if (minutesRight && m_play != nullptr) {
            const std::string& name = m_play->GetKeyRef().GetItemName();
            // The Play item's name is added to the first hint list at most once.
            std::vector<std::string>& quest = HintLists()[0];
            if (std::find(quest.begin(), quest.end(), name) == quest.end()) {
                quest.push_back(name);
            }
            CRoomBase::ShowHint();
        } else {
            ShowMessage("PUZ_HINT6");
        }
        return;
    }
    ShowMessage("PUZ_HINT" + std::to_string(m_hintIndex));
    m_hintIndex = m_hintIndex >= 5 ? 1 : m_hintIndex + 1;
}

// Jumps to the last frame and to stage 3 and drops a held tape cursor, so FrameMove prints and
// completes. The Solve button is hidden whether or not this ran.
void CVideoPuzzle::Solve() {
    CRoomBase::Solve();
    if (!m_complete && m_propertys.canSolve) {
        ClearScreen();
        m_frameIndex = static_cast<int32_t>(m_frames.size()) - 1;
        ShowFrame();
        if (m_cursorItem != nullptr && (m_cursorItem == m_tapeCH || m_cursorItem == m_tapeCV ||
                                        m_cursorItem == m_videoTape || m_cursorItem == m_curTape)) {
            SetCursorItem(nullptr, nullptr, nullptr);
            m_heldTape = 0;
        }
        m_stage = 3;
        Play(m_soundsOfRoom[SndPrint]);
    }
    HideSolveButton();
}

// ---- drawing

void CVideoPuzzle::RenderItems() {
    // Shelf tapes are drawn just before the eject item, so items after it in the list are drawn
    // over them.
    for (const auto& owned : m_items.GetItems()) {
        CSpyItem* item = owned.get();
        if (item == m_eject) RenderShelfTapes();
        item->Render();
        // The inserted tape's label is drawn flat on the tape item at m_labelOffset, and the
        // font's previous angle is restored afterwards.
        if (item == m_curTape && m_insertedTape > 0 && m_tapeState != TapeNone && m_tapesFontPtr != nullptr) {
            if (const std::u16string* name = GetTapeName(m_insertedTape)) {
                aFont& font = const_cast<aFont&>(*m_tapesFontPtr);
                const float angle = font.getAngle();
                font.setSize(m_tapesFontSize);
                font.setAngle(0.0f);
                font.setColor(kBlack);
                const aVector2 p = item->GetPos();
                font.drawText(p.x + m_labelOffset.x, p.y + m_labelOffset.y, *name, kLabelOnTape);
                font.setAngle(angle);
            }
        }
    }
    RenderDigits(m_digits);
    // m_stampTape keeps the last inserted tape, so the stamp stays on screen after the tape is
    // taken out. The text is the tape's stamp followed by the two minute digits; with 2 and 5 it
    // ends in "25".
    if (m_tapeViewed && !m_frames.empty() && (m_insertedTape >= 1 || m_stampTape >= 1)) {
        if (m_insertedTape > 0) m_stampTape = m_insertedTape;
        const STape* tape = GetTape(m_stampTape);
        if (tape != nullptr && m_timeStampFontPtr != nullptr) {
            aFont& font = const_cast<aFont&>(*m_timeStampFontPtr);
            const float angle = font.getAngle();
            font.setSize(m_timeStampFontSize);
            font.setAngle(0.0f);
            font.setColor((RoomAlphaByte() << 24) | kDateRgb);
            m_dateText.assign(tape->stamp);
            m_dateText.push_back(static_cast<char16_t>(u'0' + std::clamp(m_digits[2], 0, 9)));
            m_dateText.push_back(static_cast<char16_t>(u'0' + std::clamp(m_digits[3], 0, 9)));
            font.drawText(m_timeStampPos.x + m_pos.x, m_timeStampPos.y + m_pos.y, m_dateText, kRightMiddle);
            font.drawText(m_tapeCodePos.x + m_pos.x, m_tapeCodePos.y + m_pos.y, tape->name, kLeftMiddle);
            font.setAngle(angle);
        }
    }
    RenderPrint();
}

void CVideoPuzzle::RenderShelfTapes() {
    // Each label is centred on its slot image and turned to the slot's angle. Images and text both
    // carry the room's alpha.
    aFont* font = const_cast<aFont*>(m_tapesFontPtr);
    const float angle = font != nullptr ? font->getAngle() : 0.0f;
    const uint32_t alpha = RoomAlphaByte() << 24;
    for (const auto& slot : m_slots) {
        if (!slot->hasTape || slot->image == nullptr) continue;
        slot->image->DrawWhole(slot->position, alpha | 0x00FFFFFFu);
        const std::u16string* name = GetTapeName(slot->currentTape);
        if (font == nullptr || name == nullptr) continue;
        font->setColor(alpha);
        font->setAngle(slot->angle);
        font->setSize(m_tapesFontSize);
        // Half sizes use integer division, and the centre is truncated to whole pixels. A 61-wide
        // image at x 10.7 is centred at 40.
        const float x = std::trunc(slot->position.x + static_cast<float>(slot->image->GetWidth() / 2));
        const float y = std::trunc(slot->position.y + static_cast<float>(slot->image->GetHeight() / 2));
        font->drawText(x, y, *name, kCentred);
    }
    if (font != nullptr) font->setAngle(angle);
}

void CVideoPuzzle::RenderDigits(const std::array<int32_t, 4>& digits) {
    const uint32_t colour = (RoomAlphaByte() << 24) | 0x00FFFFFFu;
    for (std::size_t i = 0; i < 4; ++i) RenderDigit(m_digitItems[i], digits[i], colour);
}

// Centres the digit image on the item's position, truncated to whole pixels. Digits outside 0..9,
// or without an image, draw nothing.
void CVideoPuzzle::RenderDigit(CSpyItem* item, int32_t digit, uint32_t colour) {
    if (item == nullptr || digit < 0 || digit > 9) return;
    const aImage* image = m_digitImages[static_cast<std::size_t>(digit)];
    if (image == nullptr) return;
    const aVector2 p = item->GetPos();
    const aVector2 at{std::trunc(p.x - static_cast<float>(image->GetWidth()) * 0.5f),
                      std::trunc(p.y - static_cast<float>(image->GetHeight()) * 0.5f)};
    image->DrawWhole(at, colour);
}

// The photo rises out of the printer. Its top sits at the start position plus its height minus the
// progress, and only the first progress rows are drawn. Height 200 and progress 50 draw 50 rows
// starting 150 pixels below the start.
void CVideoPuzzle::RenderPrint() {
    if (m_complete || m_photo == nullptr || m_cover == nullptr || m_photoImage == nullptr || m_coverImage == nullptr) {
        return;
    }
    const uint32_t colour = (RoomAlphaByte() << 24) | 0x00FFFFFFu;
    const aVector2 start = m_photo->GetStartPos();
    const float height = std::round(m_photo->GetHeight());
    const aVector2 at{start.x + m_pos.x, start.y + m_pos.y + height - m_printProgress};
    const int32_t rows = c_truncSat<int32_t>(m_printProgress);
    if (rows > 0) {
        aRect source;
        source.x = 0;
        source.y = 0;
        source.width = static_cast<uint16_t>(std::max(0.0f, std::round(m_photo->GetWidth())));
        // The row count is capped to what the 16-bit source height can hold.
        source.height = static_cast<uint16_t>(std::min(rows, 65535));
        m_photoImage->Draw(at, source, colour);
    }
    m_photo->SetPos(at, false);
    m_coverImage->DrawWhole(m_cover->GetPos(), colour);
}

// Over the insert rectangle, the cursor becomes the video tape item with a flat label at
// m_labelOffset. Elsewhere it is the lying or standing tape, chosen by m_heldAngle, with the label
// centred and turned to match.
void CVideoPuzzle::RenderCursorItem() {
    const std::u16string* name = GetTapeName(m_heldTape);
    if (!IsActive() || m_cursorItem == nullptr || m_heldTape <= 0 || name == nullptr) {
        CRoomBase::RenderCursorItem();
        return;
    }
    const int16_t mx = static_cast<int16_t>(m_mouseX);
    const int16_t my = static_cast<int16_t>(m_mouseY);
    const bool overSlot = m_insertRect.x <= mx && mx < m_insertRect.x + m_insertRect.width && m_insertRect.y <= my &&
                          my < m_insertRect.y + m_insertRect.height;
    aFont* font = const_cast<aFont*>(m_tapesFontPtr);
    if (overSlot) {
        if (m_videoTape != nullptr && m_cursorItem != m_videoTape) SetCursorItem(m_videoTape, m_videoTape, nullptr);
        CRoomBase::RenderCursorItem();
        if (font == nullptr) return;
        const float angle = font->getAngle();
        const aVector2 p = m_cursorItem->GetPos();
        font->setAngle(0.0f);
        font->setColor(kBlack);
        font->setSize(m_tapesFontSize);
        font->drawText(p.x + m_labelOffset.x, p.y + m_labelOffset.y, *name, kCentred);
        font->setAngle(angle);
        return;
    }
    CSpyItem* wanted = m_heldAngle != 0.0f ? m_tapeCV : m_tapeCH;
    if (wanted != nullptr && m_cursorItem != wanted) SetCursorItem(wanted, wanted, nullptr);
    CRoomBase::RenderCursorItem();
    if (font == nullptr) return;
    const float angle = font->getAngle();
    const aVector2 p = m_cursorItem->GetPos();
    font->setAngle(m_heldAngle);
    font->setColor(kBlack);
    font->setSize(m_tapesFontSize);
    font->drawText(p.x + m_cursorItem->GetWidth() * 0.5f, p.y + m_cursorItem->GetHeight() * 0.5f, *name, kCentred);
    font->setAngle(angle);
}

// Slot positions, targets and the insert rectangle are screen positions. Moving the room shifts
// them by the change since m_slotOrigin, which then takes the new position.
void CVideoPuzzle::SetPos(const aVector2& pos, const aRect* view) {
    CRoomBase::SetPos(pos, view);
    const float dx = m_pos.x - m_slotOrigin.x;
    const float dy = m_pos.y - m_slotOrigin.y;
    // In 64 bits: a room placed beyond an int's range (a damaged save's place) moves the rectangle
    // round in its 16 bits and back again when the room comes back.
    const int64_t ix = int64_t{c_truncSat<int32_t>(m_pos.x)} - c_truncSat<int32_t>(m_slotOrigin.x);
    const int64_t iy = int64_t{c_truncSat<int32_t>(m_pos.y)} - c_truncSat<int32_t>(m_slotOrigin.y);
    m_insertRect.x = static_cast<int16_t>(m_insertRect.x + ix);
    m_insertRect.y = static_cast<int16_t>(m_insertRect.y + iy);
    for (const auto& slot : m_slots) {
        slot->position.x += dx;
        slot->position.y += dy;
        slot->targetY += dy;
    }
    m_slotOrigin = m_pos;
}

// ---- saving

aPayloadWriter& CVideoPuzzle::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    // No counts are written for slots or tapes. LoadSelf reads as many as the room has now, so
    // saving and loading rely on the same generated counts. Each group writes its own length.
    CRoomBase::SaveSelf(system, out);
    for (const auto& slot : m_slots) {
        out.writeInt(slot->homeTape);
        out.writeInt(slot->sliding);
        out.writeFloat(slot->position.x);
        out.writeFloat(slot->position.y);
        out.writeFloat(slot->angle);
        out.writeFloat(slot->targetY);
        out.writeFlag(slot->hasTape);
        out.writeInt(slot->currentTape);
    }
    for (const auto& tape : m_tapes) {
        out.writeWString(tape->name);
        out.writeWString(tape->stamp);
        out.writeInt(tape->number);
        out.writeInt(tape->month);
        out.writeInt(tape->day);
        out.writeInt(tape->year);
        out.writeFlag(tape->evening);
    }
    for (const TapeGroup& group : m_groups) {
        out.writeFlag(group.moving);
        out.writeInt(static_cast<int32_t>(group.slots.size()));
        for (int32_t n : group.slots) out.writeInt(n);
    }
    out.writeFlag(m_tapeViewed);
    out.writeInt(m_heldTape);
    out.writeFloat(m_heldAngle);
    out.writeInt(m_insertedTape);
    out.writeFlag(m_goodTapeIn);
    for (int32_t d : m_digits) out.writeInt(d);
    m_fadeOut.Save(out, this);
    m_fadeIn.Save(out, this);
    out.writeInt(m_deckState);
    out.writeInt(m_tapeState);
    out.writeInt(m_stage);
    out.writeFloat(m_door);
    out.writeFloat(m_tapeSpeed);
    out.writeFlag(m_playing);
    out.writeFloat(m_frameTimer);
    out.writeFloat(m_frameInterval);
    out.writeInt(m_frameCounter);
    out.writeInt(m_frameTarget);
    out.writeInt(m_bestFrame);
    out.writeInt(m_frameIndex);
    SaveItemRef(out, m_frameItem);
    out.writeFlag(m_reserved);
    out.writeInt(m_zoomIndex);
    out.writeFlag(m_taskAfterMessage);
    out.writeFlag(m_replayPending);
    out.writeFlag(m_waitForMessage);
    out.writeInt(m_playCount);
    out.writeFlag(m_digitEntry);
    out.writeFloat(m_printProgress);
    out.writeFlag(m_complete);
    out.writeInt(m_hintIndex);
    out.writeInt(m_stampTape);
    return out;
}

aPayloadReader& CVideoPuzzle::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    bool valid = true;
    const std::size_t tapeCount = m_tapes.size();
    // A tape reference is either 0 (none) or a number from 1 to the tape count.
    const auto tapeOrNone = [tapeCount](int32_t n) { return n == 0 || (n >= 1 && static_cast<std::size_t>(n) <= tapeCount); };

    // Everything is read into locals first. Live state changes only after AcceptPuzzleBlock
    // approves the block.
    std::vector<SSlot> slots;
    for (const auto& old : m_slots) {
        // Each slot starts as a copy of the current one, so fields outside the record, such as its
        // image, carry over.
        SSlot s = *old;
        s.homeTape = block.readInt();
        s.sliding = block.readInt();
        s.position.x = block.readFloat();
        s.position.y = block.readFloat();
        s.angle = block.readFloat();
        s.targetY = block.readFloat();
        s.hasTape = block.readFlag();
        s.currentTape = block.readInt();
        valid = valid && tapeOrNone(s.homeTape) && tapeOrNone(s.currentTape) && (s.sliding == 0 || s.sliding == 1) &&
                AllFinite({s.position.x, s.position.y, s.angle, s.targetY});
        slots.push_back(s);
    }
    std::vector<STape> tapes;
    for (std::size_t i = 0; i < tapeCount && block.ok(); ++i) {
        STape t;
        t.name = block.readWString();
        t.stamp = block.readWString();
        t.number = block.readInt();
        t.month = block.readInt();
        t.day = block.readInt();
        t.year = block.readInt();
        t.evening = block.readFlag();
        // Tapes must come in number order 1, 2, 3, and so on.
        valid = valid && t.number == static_cast<int32_t>(i + 1);
        tapes.push_back(std::move(t));
    }
    std::vector<TapeGroup> groups;
    const auto isSlot = [&slots](int32_t n) {
        return std::any_of(slots.begin(), slots.end(), [n](const SSlot& s) { return s.homeTape == n; });
    };
    for (std::size_t g = 0; g < m_groups.size() && block.ok(); ++g) {
        TapeGroup group;
        group.moving = block.readFlag();
        const uint32_t count = block.readCount(4);
        for (uint32_t i = 0; i < count && block.ok(); ++i) {
            const int32_t n = block.readInt();
            // Each group entry must match the homeTape of a loaded slot.
            valid = valid && isSlot(n);
            group.slots.push_back(n);
        }
        groups.push_back(std::move(group));
    }
    const bool tapeViewed = block.readFlag();
    const int32_t heldTape = block.readInt();
    const float heldAngle = block.readFloat();
    const int32_t insertedTape = block.readInt();
    const bool goodTapeIn = block.readFlag();
    std::array<int32_t, 4> digits{};
    for (int32_t& d : digits) {
        d = block.readInt();
        valid = valid && d >= 0 && d <= 9;
    }
    bool miss = false;
    // References resolve only to items of this room. Any other room or unknown item marks the
    // block invalid.
    const cItemRefReader refs([this, &miss](const std::string& room, const std::string& item) -> CSpyItem* {
        CSpyItem* found = room == m_name ? m_items.FindItem(item) : nullptr;
        if (found == nullptr) miss = true;
        return found;
    });
    cItemFader fadeOut;
    cItemFader fadeIn;
    fadeOut.Load(block, refs);
    fadeIn.Load(block, refs);
    bool finite = AllFinite({fadeOut.m_defaultSpeed, fadeIn.m_defaultSpeed});
    for (const cItemFader* f : {&fadeOut, &fadeIn}) {
        for (const cItemFader::Entry& e : f->GetEntries()) finite = finite && AllFinite({e.speed});
    }
    const int32_t deckState = block.readInt();
    const int32_t tapeState = block.readInt();
    const int32_t stage = block.readInt();
    const float door = block.readFloat();
    const float tapeSpeed = block.readFloat();
    const bool playing = block.readFlag();
    const float frameTimer = block.readFloat();
    const float frameInterval = block.readFloat();
    const int32_t frameCounter = block.readInt();
    const int32_t frameTarget = block.readInt();
    const int32_t bestFrame = block.readInt();
    const int32_t frameIndex = block.readInt();
    CSpyItem* frameItem = refs.ReadItemRef(block);
    const bool reserved = block.readFlag();
    const int32_t zoomIndex = block.readInt();
    const bool taskAfterMessage = block.readFlag();
    const bool replayPending = block.readFlag();
    const bool waitForMessage = block.readFlag();
    const int32_t playCount = block.readInt();
    const bool digitEntry = block.readFlag();
    const float printProgress = block.readFloat();
    const bool complete = block.readFlag();
    const int32_t hintIndex = block.readInt();
    const int32_t stampTape = block.readInt();

    // The ranges checked are: deck state 0..9, tape state 0..6, stage 0..4, frame index -1 or
    // within m_frames, and hint index 1..5. All floats must be finite, and the frame item must be
    // one of m_frames.
    valid = valid && !miss && finite && tapeOrNone(heldTape) && tapeOrNone(insertedTape) && tapeOrNone(stampTape) &&
            deckState >= 0 && deckState <= 9 && tapeState >= 0 && tapeState <= 6 && stage >= 0 && stage <= 4 &&
            (frameIndex == -1 || IndexIn(frameIndex, m_frames.size())) && hintIndex >= 1 && hintIndex <= 5 &&
            AllFinite({heldAngle, door, tapeSpeed, frameTimer, frameInterval, printProgress}) &&
            (frameItem == nullptr || std::find(m_frames.begin(), m_frames.end(), frameItem) != m_frames.end());
    if (!AcceptPuzzleBlock(*this, "CVideoPuzzle::LoadSelf", block, valid)) return in;

    // Slots and tapes are assigned through their existing shared objects, so pointers to them stay
    // valid.
    for (std::size_t i = 0; i < m_slots.size(); ++i) *m_slots[i] = slots[i];
    for (std::size_t i = 0; i < m_tapes.size(); ++i) *m_tapes[i] = std::move(tapes[i]);
    m_groups = std::move(groups);
    m_tapeViewed = tapeViewed;
    m_heldTape = heldTape;
    m_heldAngle = heldAngle;
    m_insertedTape = insertedTape;
    m_goodTapeIn = goodTapeIn;
    m_digits = digits;
    m_fadeOut = std::move(fadeOut);
    m_fadeIn = std::move(fadeIn);
    m_deckState = deckState;
    m_tapeState = tapeState;
    m_stage = stage;
    m_door = door;
    m_tapeSpeed = tapeSpeed;
    m_playing = playing;
    m_frameTimer = frameTimer;
    m_frameInterval = frameInterval;
    m_frameCounter = frameCounter;
    m_frameTarget = frameTarget;
    m_bestFrame = bestFrame;
    m_frameIndex = frameIndex;
    m_frameItem = frameItem;
    m_reserved = reserved;
    m_zoomIndex = zoomIndex;
    m_taskAfterMessage = taskAfterMessage;
    m_replayPending = replayPending;
    m_waitForMessage = waitForMessage;
    m_playCount = playCount;
    m_digitEntry = digitEntry;
    m_printProgress = printProgress;
    m_complete = complete;
    m_hintIndex = hintIndex;
    m_stampTape = stampTape;
    // The slots hold screen positions of the saved room position, loaded with the base record.
    m_slotOrigin = m_pos;
    return in;
}
