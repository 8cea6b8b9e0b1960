/*
 * Runs the commander's office puzzle: wired switches on an electric panel power devices until all
 * are on, while paper bits fly along curves read from trajectory files. CElectroPanel builds its
 * switches and wiring from the room's settings, toggles them on clicks and sets its solved flag
 * once all are on. The room's FrameMove reads that flag and moves from the flying phase to
 * landing, where each CFlyPaper takes a free resting spot and glides to it; when no paper bit is
 * disabled the phase becomes landed. Saves are read into locals, checked, and only then applied.
 */
#include "Rooms/Puzzles/CommanderOffice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Rooms/CRoomServices.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "Rooms/Generic/cGenericRooms.h"
#include "a_application.h"
#include "a_resmanager.h"
#include "cConvert.h"
#include "items/CSpyItem.h"
#include "util/a_file.h"
#include "util/a_file_server.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_random.h"
#include "util/a_string.h"

namespace {

// CollectPaperBits tries the numbers 0 to kPaperBitCount - 1, so a bit numbered 100 or above is
// never found.
constexpr uint32_t kPaperBitCount = 100;
// More switches than any panel could show: a larger count is data gone wrong.
constexpr int32_t kMostSwitches = 1000;
// The smallest saved paper: five 32-bit fields before the item, an empty reference (two zero bytes),
// five floats and two directions.
constexpr std::size_t kPaperBlockSize = 4 * 3 + 2 + 4 * 5 + 4 * 2;

void logRoom(const char* method, const std::string& room, const std::string& text) {
    log_printf("%s(). Room '%s', %s", method, room.c_str(), text.c_str());
}

// The switches are the room's items "SW_" + n: the number of the last of them.
int32_t lastSwitch(const CSpyItemManager& items) {
    int32_t last = 0;
    // Gaps do not end the scan and the highest number found wins: SW_1, SW_2 and SW_4 among ten
    // items give 4. The scan only reaches the item count (at most kMostSwitches), so a switch
    // numbered above the number of the room's items is not counted.
    const std::size_t count = std::min<std::size_t>(items.GetItemCount(), kMostSwitches);
    for (std::size_t n = 1; n <= count; ++n) {
        if (items.HasItem(string_format("SW_%zu", n))) last = static_cast<int32_t>(n);
    }
    return last;
}

// Null items are skipped, so a switch without a LED or device item still toggles.
void setVisible(CSpyItem* item, bool visible) {
    if (item != nullptr) item->SetVisible(visible);
}

// The sound of a switch that comes on: heard again when it runs muted, else started looped (its mute
// flag cleared: a device switched off and then stopped with the room's sounds kept it).
void soundOn(aSound* sound) {
    if (sound == nullptr) return;
    if (sound->isPlaying()) {
        sound->setMute(false);
    } else {
        sound->setMute(false);
        sound->play(true, -1.0f, -2.0f);
    }
}

// Save with a null buffer gives the byte count and a second call fills the buffer; the count goes
// out before the bytes, the layout readCurve expects.
void writeCurve(aPayloadWriter& out, const aCurve& curve) {
    const uint32_t size = curve.Save(nullptr);
    std::vector<uint8_t> bytes(size);
    curve.Save(bytes.data());
    out.writeUInt(size);
    out.writeBytes(bytes.data(), bytes.size());
}

// A curve block of the announced size that aCurve::Load takes whole; false (the reader failed or the
// curve refused) otherwise.
bool readCurve(aPayloadReader& in, aCurve& curve) {
    const uint32_t size = in.readUInt();
    // The announced size is checked against the bytes left before anything is allocated, so a
    // damaged count cannot ask for a huge buffer; the reader is marked failed as well.
    if (!in.ok() || size > in.remaining()) {
        in.fail();
        return false;
    }
    std::vector<uint8_t> bytes(size);
    if (!in.readBytes(bytes.data(), bytes.size())) return false;
    return curve.Load(bytes.data(), bytes.size());
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The electric panel

void CCommanderOffice::CElectroPanel::SSwitch::Toggle() {
    // The off item shows only while off; the on item, LED and device show only while on.
    on = !on;
    setVisible(onItem, on);
    setVisible(offItem, !on);
    setVisible(ledItem, on);
    setVisible(deviceItem, on);
    if (deviceSound == nullptr) return;
    if (on) {
        soundOn(deviceSound);
    } else if (deviceSound->isPlaying()) {
        deviceSound->setMute(true);
    }
}

void CCommanderOffice::CElectroPanel::Load(CRoomBase& room, cRoomValues& values) {
    // Everything from an earlier Load is dropped first; m_links holds pointers into m_switches, so
    // both are rebuilt together.
    m_room = &room;
    m_switches.clear();
    m_links.clear();
    m_closeItem = nullptr;
    // The switches are the room's items "SW_" + n: without a count (or with one past the last of
    // them) the panel has the switches the room has.
    const int32_t switches = lastSwitch(room.GetItemManager());
    values.Section("ElectroPanel",
                   {{"SwithersCount", std::to_string(switches)}, {"CloseEControlItem", "CLOSE_ECONTROL"}});
    // The found count is passed as the default and upper bound, min(switches, 1) as the lower:
    // with 6 switches found the count may be 1 to 6; with none it is 0 and the panel gets no
    // switch.
    const int32_t count = values.Int("SwithersCount", switches, std::min(switches, 1), switches);
    if (const std::string close = values.Item("CloseEControlItem", "CLOSE_ECONTROL"); !close.empty()) {
        m_closeItem = room.GetItemManager().FindItem(close);
    }
    // Switches are keyed by name in a std::map, so their order, used by the links and the saves,
    // is by text: SW_10 comes before SW_2.
    for (int32_t i = 1; i <= count; ++i) {
        const std::string name = string_format("SW_%u", static_cast<unsigned>(i));
        SSwitch s;
        s.offItem = room.GetItem(name);
        s.onItem = room.GetItem(string_format("SW_%u_ON", static_cast<unsigned>(i)));
        s.ledItem = room.GetItem(string_format("LED_%u", static_cast<unsigned>(i)));
        m_switches[name] = s;
    }
    // A key of the switches' sections that names none of them (misspelt) acts on nothing; a value
    // the room cannot use leaves the switch without it. Each is told once.
    const auto isSwitch = [this](const std::string& name) { return m_switches.count(name) != 0; };
    // Keys are kept in the order read, each once, and only those KeyName accepts as a switch name;
    // the three wiring sections below use this list.
    const auto keyedSwitches = [&values, &isSwitch](const char* section) {
        values.Section(section);
        std::vector<std::string> keys;
        for (const std::string& key : values.Keys()) {
            if (std::find(keys.begin(), keys.end(), key) == keys.end() &&
                values.KeyName(key, Need::Optional, "switch", isSwitch)) {
                keys.push_back(key);
            }
        }
        return keys;
    };
    for (const std::string& name : keyedSwitches("DevicesControl")) {
        if (const std::string device = values.Item(name.c_str(), ""); !device.empty()) {
            m_switches[name].deviceItem = room.GetItemManager().FindItem(device);
        }
    }
    for (const std::string& name : keyedSwitches("DevicesSound")) m_switches[name].deviceSound = values.Sound(name.c_str(), "");
    std::map<std::string, std::vector<SSwitch*>> flips;
    // The check handed to Name: a non-empty list whose every entry is a switch.
    const auto switchList = [&isSwitch](const std::string& v) {
        std::vector<std::string> names;
        aOptionsFile::parseList(v, names);
        return !names.empty() && std::all_of(names.begin(), names.end(), isSwitch);
    };
    for (const std::string& name : keyedSwitches("ElectroLogic")) {
        std::vector<std::string> names;
        aOptionsFile::parseList(values.Name(name.c_str(), "", Need::Optional, ValueKind::Other, "switch", switchList),
                                names);
        // std::map does not move its elements on later insertions, so these pointers stay valid
        // until the next Load clears the map.
        for (const std::string& other : names) flips[name].push_back(&m_switches[other]);
    }
    // One link per switch in name order; flips[name] creates an empty list for an unwired switch,
    // which then flips only itself.
    for (auto& [name, s] : m_switches) m_links.emplace_back(&s, flips[name]);
}

void CCommanderOffice::CElectroPanel::Reset() {
    for (auto& [name, s] : m_switches) s.on = false;
    m_solved = false;
    Show(false);
}

void CCommanderOffice::CElectroPanel::Show(bool show) {
    for (auto& [name, s] : m_switches) {
        // Closed, every switch item hides; open, each switch shows the on or off item and LED that
        // match its flag.
        setVisible(s.onItem, show && s.on);
        setVisible(s.offItem, show && !s.on);
        setVisible(s.ledItem, show && s.on);
        m_open = show;
    }
}

void CCommanderOffice::CElectroPanel::OnItemClick(const CSpyItem* item) {
    if (item == nullptr) return;
    // The first link whose on or off item was clicked acts and the loop ends there; a click on any
    // other item does nothing.
    for (const auto& [s, flipped] : m_links) {
        if (s->onItem != item && s->offItem != item) continue;
        s->Toggle();
        for (SSwitch* other : flipped) other->Toggle();
        // Checked after the wired switches are flipped, since the wiring can turn the last ones
        // on.
        if (AreAllOn()) PowerOff();
        return;
    }
}

bool CCommanderOffice::CElectroPanel::AreAllOn() const {
    // A panel without switches never counts as all on, so it cannot solve itself.
    if (m_switches.empty()) return false;
    return std::all_of(m_switches.begin(), m_switches.end(), [](const auto& entry) { return entry.second.on; });
}

void CCommanderOffice::CElectroPanel::PowerOff() {
    // Device sounds are stopped outright here rather than muted, and m_solved is what the room's
    // FrameMove reads to start the landing.
    for (auto& [name, s] : m_switches) setVisible(s.deviceItem, false);
    StopDeviceSounds();
    m_solved = true;
}

void CCommanderOffice::CElectroPanel::ResumeDeviceSounds() {
    // Once solved the devices stay silent; before that only switches that are on get their sounds
    // back.
    if (m_solved) return;
    for (auto& [name, s] : m_switches) {
        if (s.on) soundOn(s.deviceSound);
    }
}

void CCommanderOffice::CElectroPanel::StopDeviceSounds() {
    for (auto& [name, s] : m_switches) {
        if (s.deviceSound != nullptr && s.deviceSound->isPlaying()) s.deviceSound->stop();
    }
}

CCommanderOffice::CElectroPanel::SSwitch* CCommanderOffice::CElectroPanel::FindSwitch(const std::string& name) {
    const auto found = m_switches.find(name);
    return found != m_switches.end() ? &found->second : nullptr;
}

void CCommanderOffice::CElectroPanel::SaveState(aPayloadWriter& out) const {
    out.writeFlag(m_open);
    out.writeFlag(m_solved);
    for (const auto& [name, s] : m_switches) {
        out.writeFlag(s.on);
        SaveSoundState(out, &s.deviceSound);
    }
}

bool CCommanderOffice::CElectroPanel::ReadState(aPayloadReader& in, SavedState& state) const {
    state.open = in.readFlag();
    state.solved = in.readFlag();
    state.on.clear();
    state.sounds.clear();
    bool valid = true;
    // One entry per switch Load built, stopping early if the reader fails, so a shorter list comes
    // from a broken block.
    for (std::size_t i = 0; i < m_switches.size() && in.ok(); ++i) {
        state.on.push_back(in.readFlag());
        const SoundBlock sound = ReadSoundBlock(in);
        // Any sound block with non-finite values makes the whole state invalid, though the loop
        // still reads the remaining entries.
        valid = valid && SoundBlockFinite(sound);
        state.sounds.emplace_back(sound.present, sound.state);
    }
    return valid;
}

void CCommanderOffice::CElectroPanel::ApplyState(const SavedState& state) {
    m_open = state.open;
    m_solved = state.solved;
    std::size_t i = 0;
    for (auto& [name, s] : m_switches) {
        // Entries pair with switches by map order, the order SaveState wrote; a short list leaves
        // the rest unchanged.
        if (i >= state.on.size()) break;
        s.on = state.on[i];
        if (state.sounds[i].first && s.deviceSound != nullptr) sound_applyState(*s.deviceSound, state.sounds[i].second);
        ++i;
    }
}

// ---------------------------------------------------------------------------------------------------
// A flying paper

CCommanderOffice::CFlyPaper::CFlyPaper(CCommanderOffice* room, CSpyItem* item, const aCurve& curve, aVector2 offset)
    : m_room(room), m_flying(curve), m_item(item), m_offsetX(offset.x), m_offsetY(offset.y) {
    // The landing path is a polyline, filled only when a target is assigned.
    m_landing.SetType(aTrajectory::TYPE_POLYLINE);
}

void CCommanderOffice::CFlyPaper::Reset() {
    // Each restart gives the paper the kick of kStartBoost at base speed and least spin.
    m_speed = kBaseSpeed;
    m_boost = kStartBoost;
    m_vertical = DIR_NONE;
    m_horizontal = DIR_NONE;
    m_spin = kLeastSpin;
    m_landing.Clear();
    m_landing.SetType(aTrajectory::TYPE_POLYLINE);
    m_flying.Start();
    // a_rand is 15-bit (0 to 32767): a start point anywhere from the first point to the end.
    m_flying.Update(static_cast<float>(a_rand()) * m_flying.GetLength() / 32767.0f);
    // At the room's place (0, 0 after a reset; the editor's exit restarts the papers where the room
    // stands).
    // A new paper is still resting here, so its item stays until the first frame or placement.
    SetOffset(m_room != nullptr ? m_room->GetPos() : aVector2{0.0f, 0.0f});
    UpdateItemPose();
    if (m_item != nullptr) {
        m_item->SetShadowVisible(false);
        m_item->SetDisabled(true);
    }
    m_state = STATE_FLYING;
}

void CCommanderOffice::CFlyPaper::Update(float dt) {
    if (m_state == STATE_RESTING || m_item == nullptr) return;
    aCurve& path = Followed();
    if (m_boost != 0.0f) {
        // Boost adds speed and burns off at 100 per second: with boost 12 and dt 0.02 the speed
        // goes from 100 to 124 and the boost to 10, then the decay of 50 per second brings the
        // speed to 123. The boost is gone after 0.12 s.
        m_speed = std::min(m_speed + m_boost * 100.0f * dt, kTopSpeed);
        m_boost = std::max(m_boost - 100.0f * dt, 0.0f);
    }
    if (m_speed > kBaseSpeed) m_speed = std::max(m_speed - 50.0f * dt, kBaseSpeed);
    const float distance = m_speed * dt;
    // Spin grows with the remaining boost and loses 1 per second, never below kLeastSpin: in the
    // frame above 2 + 5 × 10 × 0.02 − 0.02 = 2.98.
    m_spin = std::max(m_spin + 5.0f * m_boost * dt - dt, kLeastSpin);
    float angle = m_item->GetAngle() + m_spin * dt;
    // At a full turn the angle goes back to 0 instead of keeping the excess.
    if (angle >= kFullTurn) angle = 0.0f;
    m_item->SetAngle(angle, false);
    const int result = path.Update(distance);
    if (m_state == STATE_FLYING) {
        // A path that stopped without reporting its end (a start drawn right at its end) loops too.
        if (result == aCurve::REACHED_END || result == aCurve::NOT_PLAYING) {
            // Each new lap restarts the path with a fresh kick, so a flying paper speeds up once
            // per lap.
            m_flying.Start();
            m_boost = kStartBoost;
        }
    } else if (result == aCurve::REACHED_END || result == aCurve::NOT_PLAYING) {
        // Land places the item itself, so the pose update below is skipped.
        Land();
        return;
    }
    UpdateItemPose();
}

void CCommanderOffice::CFlyPaper::Land() {
    // The item ends on the target itself, not a step short of it.
    UpdateItemPose();
    // The item is then set on the path's last point, the target, when that point can be read.
    const int last = m_landing.GetPointCount() - 1;
    float x = 0.0f, y = 0.0f;
    if (m_landing.GetPoint(last, x, y)) m_item->SetPos(aVector2{x, y}, true);
    m_item->SetShadowVisible(true);
    // Enabled again, the bit counts as landed in the room's FrameMove check.
    m_item->SetDisabled(false);
    m_state = STATE_RESTING;
}

void CCommanderOffice::CFlyPaper::UpdateItemPose() {
    if (m_state == STATE_RESTING || m_item == nullptr) return;
    const aVector2 old = m_item->GetPos();
    aVector2 now{0.0f, 0.0f};
    Followed().GetPosition(now.x, now.y, nullptr);
    m_item->SetPos(now, true);
    // Directions come from this step alone; a smaller y counts as up, and no movement gives
    // DIR_NONE.
    m_horizontal = now.x == old.x ? DIR_NONE : (now.x < old.x ? DIR_LEFT : DIR_RIGHT);
    m_vertical = now.y == old.y ? DIR_NONE : (now.y < old.y ? DIR_UP : DIR_DOWN);
}

void CCommanderOffice::CFlyPaper::SetOffset(const aVector2& offset) {
    for (aCurve* path : {&m_flying, &m_landing}) {
        // The previous offset is taken out before the new one goes in: offset (10, 0) then (30, 5)
        // moves the paths by (20, 5) in all.
        path->Move(-m_offsetX, -m_offsetY, true);
        path->Move(offset.x, offset.y, true);
    }
    m_offsetX = offset.x;
    m_offsetY = offset.y;
    UpdateItemPose();
}

void CCommanderOffice::CFlyPaper::AssignLandingTarget(std::vector<aVector2>& targets) {
    // Only a flying paper with an item takes a target; otherwise targets stay untouched.
    if (m_state != STATE_FLYING || m_item == nullptr || targets.empty()) return;
    const aVector2 here = m_item->GetPos();
    const float cx = here.x;
    std::size_t found = targets.size();
    // Each pass takes the target nearest in x on the side the paper moves to: at x 300 heading
    // left with targets at 100, 250 and 400, 250 wins. With none that way the direction flips for
    // a second pass; DIR_NONE flips to DIR_LEFT, so such a paper looks only left before the
    // fallback.
    for (int pass = 0; pass < 2 && found == targets.size(); ++pass) {
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const float x = targets[i].x;
            const bool better =
                (m_horizontal == DIR_LEFT && x < cx && (found == targets.size() || x > targets[found].x)) ||
                (m_horizontal == DIR_RIGHT && x > cx && (found == targets.size() || x < targets[found].x));
            if (better) found = i;
        }
        if (found == targets.size()) m_horizontal = m_horizontal == DIR_LEFT ? DIR_RIGHT : DIR_LEFT;
    }
    if (found == targets.size()) {
        // Neither way holds a free spot: the nearest one, so that every paper lands.
        float best = std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const float dx = targets[i].x - here.x, dy = targets[i].y - here.y;
            const float d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                found = i;
            }
        }
        // Only when no distance is below infinity, as with NaN coordinates, is the first target
        // used.
        if (found == targets.size()) found = 0;
    }
    m_landing.Clear();
    m_landing.SetType(aTrajectory::TYPE_POLYLINE);
    m_landing.AddPoint(here.x, here.y);
    m_landing.AddPoint(targets[found].x, targets[found].y);
    m_landing.Start();
    // The target is removed so no two papers share a spot; later papers choose among fewer.
    targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(found));
    m_state = STATE_GLIDING;
}

void CCommanderOffice::CFlyPaper::Save(aPayloadWriter& out) const {
    out.writeUInt(static_cast<uint32_t>(m_state));
    writeCurve(out, m_flying);
    writeCurve(out, m_landing);
    CRoomBase::SaveItemRef(out, m_item);
    out.writeFloat(m_boost);
    out.writeFloat(m_speed);
    out.writeFloat(m_spin);
    out.writeFloat(m_offsetX);
    out.writeFloat(m_offsetY);
    out.writeInt(m_vertical);
    out.writeInt(m_horizontal);
}

bool CCommanderOffice::CFlyPaper::Load(aPayloadReader& in) {
    const uint32_t state = in.readUInt();
    aCurve flying, landing;
    bool valid = readCurve(in, flying);
    // readCurve comes before && so the landing block is read even when the flying one failed,
    // keeping the reader in step for the later fields.
    valid = readCurve(in, landing) && valid;
    CSpyItem* item = nullptr;
    // Without a room the reference is not read, and the check below rejects the block anyway.
    if (m_room != nullptr) m_room->LoadItemRef(in, item);
    const float boost = in.readFloat(), speed = in.readFloat(), spin = in.readFloat();
    const float offsetX = in.readFloat(), offsetY = in.readFloat();
    const int32_t vertical = in.readInt(), horizontal = in.readInt();
    // The state must be 0 to 2, the item one of this room's paper bits, the five floats finite,
    // and each direction one its axis allows.
    valid = valid && in.ok() && state <= static_cast<uint32_t>(STATE_GLIDING) && m_room != nullptr &&
            m_room->IsPaperBit(item) && AllFinite({boost, speed, spin, offsetX, offsetY}) &&
            (vertical == DIR_NONE || vertical == DIR_DOWN || vertical == DIR_UP) &&
            (horizontal == DIR_NONE || horizontal == DIR_LEFT || horizontal == DIR_RIGHT);
    if (!valid) return false;
    m_state = static_cast<int32_t>(state);
    m_flying = flying;
    m_landing = landing;
    m_item = item;
    m_boost = boost;
    m_speed = speed;
    m_spin = spin;
    m_offsetX = offsetX;
    m_offsetY = offsetY;
    m_vertical = vertical;
    m_horizontal = horizontal;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The room

std::string CCommanderOffice::TrajectoryPath(uint32_t n) const {
    return m_dataFolder + string_format("Curves/trajectory_%u.data", n);
}

bool CCommanderOffice::IsPaperBit(const CSpyItem* item) const {
    // Null is never a paper bit.
    return item != nullptr && std::find(m_paperBits.begin(), m_paperBits.end(), item) != m_paperBits.end();
}

void CCommanderOffice::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    // Nothing runs, not even the base call, unless the room is still loading and its resources are
    // done.
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    CollectPaperBits();
    // Files are read from number 0 up and the first missing number stops the search, so files
    // after a gap are not loaded.
    for (uint32_t n = 0;; ++n) {
        const std::string path = TrajectoryPath(n);
        if (!file_exists(path.c_str())) break;
        m_editor.LoadCurve(path.c_str());
    }
    // The items the room acts on by name, found once; a missing one is simply not there.
    m_electroControl = m_items.FindItem("ELECTRO_CONTROL");
    m_closeControl = m_items.FindItem("CLOSE_ECONTROL");
    m_powerCut = m_items.FindItem("ON_FUN_STOP");
    // The fuse board plays on what the room's items are without its sections: the switches "SW_" + n
    // it has, closed by "CLOSE_ECONTROL", no devices, and each switch flipping only itself.
    cRoomValues values(*this, m_roomExtIni);
    m_panel.Load(*this, values);
    // The papers themselves are made when Reset restarts them.
    m_flyPapers.reserve(m_paperBits.size());
}

void CCommanderOffice::CollectPaperBits() {
    m_paperBits.clear();
    for (uint32_t n = 0; n < kPaperBitCount; ++n) {
        if (CSpyItem* bit = m_items.FindItem(string_format("PAPER_BIT_%u", n))) m_paperBits.push_back(bit);
    }
}

void CCommanderOffice::UpdateFlyPapers(float dt) {
    for (const auto& paper : m_flyPapers) paper->Update(dt);
}

void CCommanderOffice::CreateFlyPapers() {
    m_flyPapers.clear();
    const int curves = m_editor.GetCurveCount();
    if (curves == 0) {
        logRoom("CCommanderOffice::CreateFlyPapers", m_name, "there is no curves!");
        return;
    }
    const aRect& shift = m_editor.GetOffset();
    int c = 0;
    // Curves are dealt to the bits in turn: with 3 curves and 5 bits the bits get curves 0, 1, 2,
    // 0, 1.
    for (CSpyItem* bit : m_paperBits) {
        m_flyPapers.push_back(std::make_shared<CFlyPaper>(
            this, bit, *m_editor.GetCurve(c), aVector2{static_cast<float>(shift.x), static_cast<float>(shift.y)}));
        if (++c == curves) c = 0;
    }
}

void CCommanderOffice::RestartFlyPapers() {
    // Fresh papers replace the old ones each time, and each Reset picks a new random start.
    CreateFlyPapers();
    for (const auto& paper : m_flyPapers) paper->Reset();
    m_phase = PHASE_FLYING;
    m_editing = false;
}

void CCommanderOffice::Reset() {
    CRoomBase::Reset();
    // Before the room reaches ROOM_IDLE only the base reset runs.
    if (m_state < ROOM_IDLE) return;
    aRect place;
    place.Set(0, 0, GetWidth(), GetHeight());
    m_editor.SetOffset(place);
    m_panel.Reset();
    RestartFlyPapers();
    // The solve button is allowed again; StartLanding and Solve clear it.
    m_propertys.canSolve = true;
}

void CCommanderOffice::Enter(CSpyItem* entryItem) {
    CRoomBase::Enter(entryItem);
    // StopSounds stopped the device sounds outright, so soundOn starts them again here.
    if (IsActive()) m_panel.ResumeDeviceSounds();
}

void CCommanderOffice::Leave() {
    CRoomBase::Leave();
    m_editing = false;
}

void CCommanderOffice::StopSounds() {
    CRoomBase::StopSounds();
    // Stopped, not muted, so Enter must restart them.
    m_panel.StopDeviceSounds();
}

void CCommanderOffice::SetPos(const aVector2& pos, const aRect* view) {
    CRoomBase::SetPos(pos, view);
    aRect place;
    // The editor's rectangle takes int16_t values, so the position is narrowed with c_truncSat;
    // the papers get the float position.
    place.Set(c_truncSat<int16_t>(pos.x), c_truncSat<int16_t>(pos.y), GetWidth(), GetHeight());
    m_editor.SetOffset(place);
    for (const auto& paper : m_flyPapers) paper->SetOffset(pos);
}

void CCommanderOffice::ClosePanel() {
    if (!m_panel.IsOpen()) return;
    // The close item is used as a click would use it, then the switch items are hidden.
    if (CSpyItem* close = m_panel.GetCloseItem()) close->OnClickUse();
    m_panel.Show(false);
}

void CCommanderOffice::ShowPowerCut() {
    if (m_powerCut != nullptr) m_powerCut->SetVisible(true);
}

void CCommanderOffice::StartLanding() {
    ClosePanel();
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    std::vector<aVector2> targets;
    targets.reserve(m_paperBits.size());
    for (const CSpyItem* bit : m_paperBits) {
        // Targets are the bits' start positions shifted by the room position, the same shift the
        // papers' paths carry.
        const aVector2 start = bit->GetStartPos();
        targets.push_back(aVector2{start.x + m_pos.x, start.y + m_pos.y});
    }
    // Papers choose in m_flyPapers order, which is paper bit order, each from what is left.
    for (const auto& paper : m_flyPapers) paper->AssignLandingTarget(targets);
    ShowPowerCut();
    m_phase = PHASE_LANDING;
}

int32_t CCommanderOffice::FrameMove(float dt, bool frozen) {
    const int32_t state = CRoomBase::FrameMove(dt, frozen);
    // While editing only the editor runs: papers, panel and phases stay as they are.
    if (m_editing) {
        const int result = m_editor.Update(dt);
        if (result == aCurvesEditor::RESULT_EXIT) {
            RestartFlyPapers();
        } else if (result == aCurvesEditor::RESULT_SAVE) {
            SaveTrajectories();
        }
        return state;
    }
    if (!IsActive()) return state;
    if (m_phase == PHASE_FLYING || m_phase == PHASE_LANDING) UpdateFlyPapers(dt);
    // Land enables its item, so when no paper bit is disabled every glide has ended.
    if (m_phase == PHASE_LANDING &&
        std::none_of(m_paperBits.begin(), m_paperBits.end(), [](const CSpyItem* bit) { return bit->IsDisabled(); })) {
        UpdateHints();
        m_phase = PHASE_LANDED;
    }
    // A solved panel is noticed here rather than at the click, so the landing begins in a
    // FrameMove after PowerOff.
    if (m_phase == PHASE_FLYING && m_panel.IsSolved()) StartLanding();
    return state;
}

void CCommanderOffice::Render() {
    CRoomBase::Render();
    if (m_editing) m_editor.Draw();
}

void CCommanderOffice::Solve() {
    // With the power already off the base class finishes the room; otherwise the power is cut as
    // the last switch would cut it, and the next FrameMove starts the landing.
    if (m_panel.IsSolved()) {
        CRoomBase::Solve();
        m_panel.Show(false);
    } else {
        m_panel.PowerOff();
        ClosePanel();
        ShowPowerCut();
    }
    m_propertys.canSolve = false;
    RefreshForPersonage();
}

void CCommanderOffice::OnClick(float dt) {
    CRoomBase::OnClick(dt);
    // Switches react only in the flying phase and only to a real click on a focused item.
    if (m_phase == PHASE_FLYING && m_focusedItem != nullptr && m_mouseClicked) m_panel.OnItemClick(m_focusedItem);
}

bool CCommanderOffice::ClickFocusedItem() {
    const CSpyItem* item = m_focusedItem;
    const bool accepted = CRoomBase::ClickFocusedItem();
    // The panel opens or closes only when the base class accepted the click on the item focused
    // before it.
    if (accepted && item != nullptr) {
        if (item == m_electroControl) {
            m_panel.Show(true);
        } else if (item == m_closeControl) {
            m_panel.Show(false);
        }
    }
    return accepted;
}

void CCommanderOffice::SaveTrajectories() {
    const int count = m_editor.GetCurveCount();
    for (int i = 0; i < count; ++i) {
        m_editor.SaveCurve(i, TrajectoryPath(static_cast<uint32_t>(i)).c_str());
    }
    if (g_application == nullptr) return;
    aFileServer& files = g_application->getFileServer();
    // Files numbered from count up are deleted until the first missing one, so the next load,
    // which stops at a gap, finds exactly the saved curves. Without an application nothing is
    // deleted.
    for (uint32_t i = static_cast<uint32_t>(count);; ++i) {
        const std::string path = TrajectoryPath(i);
        if (!file_exists(path.c_str())) break;
        files.deleteFile(path.c_str());
        // The disk cache is dropped after each deletion, before file_exists checks the next
        // number.
        file_forgetDiskCache();
    }
}

// ---------------------------------------------------------------------------------------------------
// Saves

aPayloadWriter& CCommanderOffice::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    out.writeUInt(static_cast<uint32_t>(m_phase));
    m_panel.SaveState(out);
    out.writeCount(m_flyPapers.size());
    for (const auto& paper : m_flyPapers) paper->Save(out);
    return out;
}

aPayloadReader& CCommanderOffice::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    // A failed base record stops the load before the puzzle block is taken.
    if (!in.ok()) return in;
    // Everything is read into locals and applied only after AcceptPuzzleBlock takes the block as
    // valid, so a bad save leaves the room as it was.
    aPayloadReader block = TakePuzzleBlock(in);
    const uint32_t phase = block.readUInt();
    CElectroPanel::SavedState panel;
    bool valid = m_panel.ReadState(block, panel) && phase <= static_cast<uint32_t>(PHASE_LANDED);
    std::vector<std::shared_ptr<CFlyPaper>> papers;
    // Each paper bit flies as a paper of its own (the landing waits for every bit): a bit named twice
    // or left out would keep the room landing for good. A room without curves makes no papers.
    std::vector<bool> named(m_paperBits.size(), false);
    // The count is read against the smallest size a paper can take, and reading stops at the first
    // invalid paper.
    for (uint32_t n = block.readCount(kPaperBlockSize); n > 0 && block.ok() && valid; --n) {
        auto paper = std::make_shared<CFlyPaper>(this, nullptr, aCurve{});
        valid = paper->Load(block);
        if (valid) {
            const auto bit = std::find(m_paperBits.begin(), m_paperBits.end(), paper->GetItem());
            // A paper that loaded has an item among m_paperBits, so the index is in range.
            const auto at = static_cast<std::size_t>(bit - m_paperBits.begin());
            valid = !named[at];
            named[at] = true;
        }
        papers.push_back(std::move(paper));
    }
    // As many papers as bits with none named twice means each bit has exactly one paper; the only
    // other accepted case is no papers in a room without curves.
    valid = valid && (papers.size() == m_paperBits.size() || (papers.empty() && m_editor.GetCurveCount() == 0));
    if (!AcceptPuzzleBlock(*this, "CCommanderOffice::LoadSelf", block, valid)) return in;
    m_phase = static_cast<int32_t>(phase);
    m_panel.ApplyState(panel);
    m_flyPapers = std::move(papers);
    // A load always leaves the editor off.
    m_editing = false;
    return in;
}
