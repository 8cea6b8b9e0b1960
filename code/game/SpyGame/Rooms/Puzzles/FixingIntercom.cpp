/*
 * Mends the intercom by matching the cursor item to a tool and the clicked item to one of the
 * room's parts. AfterLoadInit looks the parts and sounds up through fixed name tables and builds
 * two tool tables from "room_ext.ini". ToolOf turns a cursor item into a tool name,
 * OnClickWithCursorItem hides and shows parts for each tool and target, and FrameMove blinks the
 * LED and animates spinning screws. SaveSelf and LoadSelf keep the spinning list, the screw count,
 * the blink timer and the two flags in one order.
 */
#include "Rooms/Puzzles/FixingIntercom.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_resmanager.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObject.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_options_file.h"

namespace {

// Indexed by Component, so the names must follow the enum's order; the static_assert below checks
// only the count.
constexpr const char* kPartNames[] = {"LED",           "SHOW_MSG_READY", "#N_LOCKER",          "#N_BUTTON_SAY",
                                      "#N_LID",        "SCREW_1",        "SCREW_2",            "SCREW_3",
                                      "SCREW_4",       "#N_BATT_SLOT",   "#N_BATT_SLOT_1",     "#N_BATT_SLOT_2",
                                      "#N_BATTERIES_FINAL", "#N_SCREW6_BAD", "#N_SCREW6_GOOD"};
// Indexed by SoundSlot, in the order SND_SCREW, SND_BATTERY, SND_GLUED, SND_CABLE.
constexpr const char* kSoundNames[] = {"ic_screw_turn_out", "ic_battery_get_in", "ic_batteries_glued", "ic_cable_fixed"};
// Items of this group are the lid screws that the screwdriver turns out.
constexpr const char* kScrewGroup = "SCREWS";
// The tools the intercom knows.
const std::string kToolNames[] = {"SCREWDRIVER", "BATT_1", "BATT_2", "ROLL", "WRENCH"};
// The smallest saved spinning screw: two empty names and the timer.
constexpr std::size_t kSpinningSize = 2 + 4;

}  // namespace

void CFixingIntercom::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    // Runs only once the room is loading and its resources are done; any other call returns before
    // the base init and before any lookup.
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    static_assert(sizeof(kPartNames) / sizeof(kPartNames[0]) == PART_COUNT);
    // Each missing part is logged here, once, by the item manager.
    for (std::size_t i = 0; i < PART_COUNT; ++i) m_parts[i] = GetItem(kPartNames[i]);
    for (std::size_t i = 0; i < SND_COUNT; ++i) m_sounds4[i] = GetSound(kSoundNames[i]);
    // Cleared first, so running the init again rebuilds the tables instead of adding to them.
    m_toolNames.clear();
    m_toolsByItem.clear();
    m_toolsByName.clear();
    m_spinning.clear();
    // One slot for each of the four lid screws.
    m_spinning.reserve(4);
    // The tools: a list that leaves out one the intercom needs, or names one it does not know, could
    // not mend it; the room takes its own five then.
    const auto known = [](const std::string& name) {
        return std::find(std::begin(kToolNames), std::end(kToolNames), name) != std::end(kToolNames);
    };
    // Accepts a list only when every name is a known tool and every known tool is named.
    // "SCREWDRIVER,BATT_1" fails because three tools are missing, and adding "HAMMER" fails; a
    // tool named twice still passes.
    const auto allTools = [&known](const std::string& value) {
        std::vector<std::string> names;
        aOptionsFile::parseList(value, names);
        const auto listed = [&names](const std::string& tool) {
            return std::find(names.begin(), names.end(), tool) != names.end();
        };
        return std::all_of(names.begin(), names.end(), known) &&
               std::all_of(std::begin(kToolNames), std::end(kToolNames), listed);
    };
    // Also the default when the section or the key is missing.
    constexpr const char* kAllTools = "SCREWDRIVER,BATT_1,BATT_2,ROLL,WRENCH";
    cRoomValues values(*this, m_roomExtIni);
    values.Section("RoomItems", {{"Items", kAllTools}});
    // A value that the validator rejects gives way to kAllTools, so m_toolNames always holds the
    // five tools.
    aOptionsFile::parseList(values.Name("Items", kAllTools, Need::Optional, ValueKind::Other,
                                        "list of every tool of the intercom", allTools),
                            m_toolNames);
    // The item that acts as each tool ("<room>:<item>"); without one, or where the value is the tool's
    // own name, the item named as the tool (in any room). A tool without its key is told once, by the
    // section's line for the key; a key that names no tool, or a value that names no item, once by
    // the reader.
    std::vector<std::pair<std::string, std::string>> byName;
    // Each tool's default value is its own name, which means "the item of that name".
    for (const std::string& tool : kToolNames) byName.emplace_back(tool, tool);
    values.Section("EqualItems", std::move(byName));
    // Every key in the section must name a known tool; an unknown key is only reported.
    for (const std::string& key : values.Keys()) values.KeyName(key, Need::Optional, "tool of the intercom", known);
    for (const std::string& tool : m_toolNames) {
        const std::string item = values.Name(tool.c_str(), tool, Need::Optional, ValueKind::ItemOfAnyRoom, "item",
                                             [&values, &tool](const std::string& n) {
                                                 // The value passes when it is the tool's own name or
                                                 // names an item that exists in some room.
                                                 return n == tool || values.HasItem(n, true);
                                             });
        // For example, WRENCH = "garage:SPANNER" stores m_toolsByItem["garage:SPANNER"] =
        // "WRENCH", while WRENCH = "WRENCH" puts WRENCH in the by-name set.
        if (item.empty() || item == tool) {
            m_toolsByName.insert(tool);
        } else {
            m_toolsByItem[item] = tool;
        }
    }
}

const std::string* CFixingIntercom::ToolOf(const CSpyItem& item) const {
    // The full key is checked first, so a mapped item wins over an item that only shares a tool's
    // name.
    const auto byKey = m_toolsByItem.find(item.GetKeyRef().ToString());
    if (byKey != m_toolsByItem.end()) return &byKey->second;
    const auto byName = m_toolsByName.find(item.GetKeyRef().GetItemName());
    // The pointer refers into the tables and stays valid until AfterLoadInit clears them.
    return byName != m_toolsByName.end() ? &*byName : nullptr;
}

// A part whose item was not found counts as hidden.
bool CFixingIntercom::Visible(Component part) const { return m_parts[part] != nullptr && m_parts[part]->IsVisible(); }

void CFixingIntercom::Show(Component part, bool visible) {
    if (m_parts[part] != nullptr) m_parts[part]->SetVisible(visible);
}

void CFixingIntercom::Play(SoundSlot sound) const {
    // A sound that was not found is skipped without a message.
    if (aSound* s = m_sounds4[sound]) s->play(false, -1.0f, -2.0f);
}

void CFixingIntercom::SetLedAlpha(uint8_t alpha) {
    CSpyItem* led = m_parts[LED];
    if (led == nullptr) return;
    // Keeps the RGB bytes and replaces only the top byte; 0xFF00FF00 with alpha 0 becomes
    // 0x0000FF00.
    led->SetColor((led->GetColor() & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24), false);
    // The words go out with their dark screen: never bright letters on the bare casing.
    if (CSpyObject* object = led->GetObject()) {
        object->SetTextColor((object->GetTextColor() & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24));
    }
}

void CFixingIntercom::SetLed(const char* textId, uint8_t alpha) {
    if (m_parts[LED] == nullptr) return;
    m_parts[LED]->SetText(GetText(textId));
    SetLedAlpha(alpha);
}

void CFixingIntercom::Reset() {
    CRoomBase::Reset();
    // Before the room is idle there are no parts to reset. Only the alpha stays as it was, and the
    // blinking takes it over again because m_ready is false.
    if (m_state < ROOM_IDLE) return;
    if (m_parts[LED] != nullptr) m_parts[LED]->SetText(GetText("MSG_REPLACE_BATTERIES"));
    m_spinning.clear();
    m_blinkTimer = 0.0f;
    m_screwsOut = 0;
    m_ready = false;
    m_started = false;
}

void CFixingIntercom::Enter(CSpyItem* entryItem) {
    // With both the locker and the say-button gone (or missing), the player has reached the
    // intercom: the solve button and the hints become available.
    if (!Visible(LOCKER) && !Visible(BUTTON_SAY)) {
        m_propertys.canSolve = true;
        m_started = true;
    }
    CRoomBase::Enter(entryItem);
}

void CFixingIntercom::BecomeReady() {
    SetLed("MSG_READY", 255);
    m_ready = true;
    m_propertys.canSolve = false;
    // Once ready there is nothing left to solve, so the button panel hides.
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
}

int32_t CFixingIntercom::FrameMove(float dt, bool frozen) {
    // The room's data shows MSG_READY when the repair is finished; the check runs every frame
    // until it does.
    if (Visible(MSG_READY) && !m_ready) BecomeReady();
    if (!m_ready) {
        m_blinkTimer += dt;
        // Any alpha other than 255 turns to 255, so a half-faded LED comes back bright. The timer
        // restarts at zero, so time past the period is dropped.
        if (m_blinkTimer > kBlinkPeriod) {
            if (const CSpyItem* led = m_parts[LED]) SetLedAlpha((led->GetColor() >> 24) == 255 ? 0 : 255);
            m_blinkTimer = 0.0f;
        }
    }
    // The index moves on only when no screw is erased, because erase shifts the next entry into
    // slot i.
    for (std::size_t i = 0; i < m_spinning.size();) {
        Spinning& s = m_spinning[i];
        s.timer += dt;
        CSpyItem* screw = s.screw;
        // A finished screw gets its start zoom and angle back before it hides, so it shows
        // unturned if it becomes visible again.
        if (s.timer > kSpinTime) {
            screw->SetZoom(screw->GetStartZoom(), true, false);
            screw->SetAngle(0.0f, false);
            screw->SetVisible(false);
            m_spinning.erase(m_spinning.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Both grow with the time spun, so the screw speeds up frame by frame.
        const aVector2 zoom = screw->GetZoom();
        const float grow = s.timer * 0.02f;
        screw->SetZoom(aVector2{zoom.x + grow, zoom.y + grow}, true, false);
        screw->SetAngle(screw->GetAngle() + s.timer * 0.1308997f, false);
        ++i;
    }
    return CRoomBase::FrameMove(dt, frozen);
}

void CFixingIntercom::OnClick(float dt) {
    // Clicks without a tool on an unlocked screw, or on the lid while the say-button is hidden,
    // only tell the player to use the cursor.
    if (m_mouseClicked && m_focusedItem != nullptr) {
        if (m_focusedItem->GetGroupRef() == kScrewGroup && !m_focusedItem->IsLocked()) {
            ShowMessage("CLICK_ON_SCREW_ONLY_CURSOR");
            return;
        }
        if (Is(LID, m_focusedItem) && !Visible(BUTTON_SAY)) {
            ShowMessage("CLICK_ON_LID_ONLY_CURSOR");
            return;
        }
    }
    CRoomBase::OnClick(dt);
}

void CFixingIntercom::OnClickWithCursorItem(float dt) {
    CSpyItem* target = m_focusedItem;
    // A screw spinning out is disabled, and a disabled item takes no focus: the click on it is still
    // the screwdriver's on a screw that is out.
    if (m_mouseClicked && m_cursorItem != nullptr) {
        for (const Spinning& s : m_spinning) {
            if (s.screw->IsVisible() && s.screw->HitTest(m_mouseX, m_mouseY)) target = s.screw;
        }
    }
    if (!m_mouseClicked || m_cursorItem == nullptr || target == nullptr) {
        CRoomBase::OnClickWithCursorItem(dt);
        return;
    }
    // An item that acts as no tool gets the base handling.
    const std::string* tool = ToolOf(*m_cursorItem);
    if (tool == nullptr) {
        CRoomBase::OnClickWithCursorItem(dt);
        return;
    }
    const std::string& name = *tool;
    if (name == "SCREWDRIVER" && target->GetGroupRef() == kScrewGroup) {
        // A locked screw is left alone, but the count check below still runs.
        if (!target->IsLocked()) {
            target->SetDisabled(true);
            m_spinning.push_back(Spinning{target, 0.0f});
            Play(SND_SCREW);
            ++m_screwsOut;
        }
        // The screwdriver goes away only after the fourth screw.
        if (m_screwsOut >= 4) ClearCursor();
        return;
    }
    // Either battery fits either stage: the first goes into the empty slot and shows BATT_SLOT_1,
    // the second goes onto BATT_SLOT_1 and shows BATT_SLOT_2.
    if ((name == "BATT_1" || name == "BATT_2") && (Is(BATT_SLOT, target) || Is(BATT_SLOT_1, target))) {
        const bool first = Is(BATT_SLOT, target);
        target->SetVisible(false);
        Show(first ? BATT_SLOT_1 : BATT_SLOT_2, true);
        Play(SND_BATTERY);
        if (!first) ShowMessage("BATTERIES_NOT_READING");
        ClearCursor();
        return;
    }
    if (name == "WRENCH" && Is(SCREW6_BAD, target)) {
        target->SetVisible(false);
        Show(SCREW6_GOOD, true);
        Play(SND_CABLE);
        ClearCursor();
        return;
    }
    // The tape is used up only on BATT_SLOT_2; on any other target it stays on the cursor, and the
    // message depends on whether one battery is in.
    if (name == "ROLL") {
        if (Is(BATT_SLOT_2, target)) {
            target->SetVisible(false);
            Show(BATTERIES_FINAL, true);
            Play(SND_GLUED);
            ClearCursor();
            // The batteries are fixed, but the bad cable screw still blocks the repair.
            if (Visible(SCREW6_BAD)) ShowMessage("INTERCOM_NOT_READING");
        } else {
            ShowMessage(Visible(BATT_SLOT_1) ? "ROLL_ON_ANYTHING_BATT_1" : "ROLL_ON_ANYTHING");
        }
        return;
    }
    CRoomBase::OnClickWithCursorItem(dt);
}

void CFixingIntercom::Solve() {
    // Puts every part into its mended state, whatever step the player had reached.
    CRoomBase::Solve();
    // A screw still spinning stops where it is put back below, at its own size and upright.
    for (const Spinning& s : m_spinning) {
        s.screw->SetZoom(s.screw->GetStartZoom(), true, false);
        s.screw->SetAngle(0.0f, false);
    }
    m_spinning.clear();
    for (Component part : {BATT_SLOT, BATT_SLOT_1, BATT_SLOT_2, SCREW6_BAD}) {
        if (Visible(part)) Show(part, false);
    }
    for (Component part : {BATTERIES_FINAL, LID, SCREW6_GOOD, SCREW_1, SCREW_2, SCREW_3, SCREW_4}) {
        if (m_parts[part] != nullptr && !m_parts[part]->IsVisible()) Show(part, true);
    }
    SetLed("MSG_READY", 255);
    m_ready = true;
    for (const auto& [key, tool] : m_toolsByItem) {
        CItemKey item;
        // The stored keys are "room:item" strings; the inventory check uses only their item name.
        item.Parse(key);
        if (!item.GetItemName().empty() && Services().InventoryHasItem(item.GetItemName())) {
            Services().RemoveFromInventory(item.GetItemName());
        }
    }
    for (const std::string& tool : m_toolsByName) {
        if (Services().InventoryHasItem(tool)) Services().RemoveFromInventory(tool);
    }
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
}

aPayloadWriter& CFixingIntercom::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    // Writes the fields in the same order LoadSelf reads them.
    out.writeCount(m_spinning.size());
    for (const Spinning& s : m_spinning) {
        SaveItemRef(out, s.screw);
        out.writeFloat(s.timer);
    }
    out.writeInt(m_screwsOut);
    out.writeFloat(m_blinkTimer);
    out.writeFlag(m_ready);
    out.writeFlag(m_started);
    return out;
}

aPayloadReader& CFixingIntercom::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    // Read into a separate block; nothing is stored in the room until AcceptPuzzleBlock accepts
    // it.
    aPayloadReader block = TakePuzzleBlock(in);
    std::vector<Spinning> spinning;
    bool valid = true;
    // The minimum entry size bounds the count against the bytes that are left.
    for (uint32_t n = block.readCount(kSpinningSize); n > 0 && block.ok(); --n) {
        Spinning s;
        LoadItemRef(block, s.screw);
        s.timer = block.readFloat();
        valid = valid && AllFinite({s.timer});
        // A screw gone from the room's data (logged by the rooms manager) no longer spins.
        if (s.screw != nullptr && s.screw->GetKeyRef().GetRoomName() == m_name) spinning.push_back(s);
    }
    const int32_t screwsOut = block.readInt();
    const float blink = block.readFloat();
    const bool ready = block.readFlag();
    const bool started = block.readFlag();
    valid = valid && AllFinite({blink});
    // On rejection the room keeps its current values.
    if (!AcceptPuzzleBlock(*this, "CFixingIntercom::LoadSelf", block, valid)) return in;
    m_spinning = std::move(spinning);
    m_spinning.reserve(4);
    m_screwsOut = screwsOut;
    m_blinkTimer = blink;
    m_ready = ready;
    m_started = started;
    // The LED text is not saved, so it is set again here; without ready, FrameMove's blinking
    // takes over.
    if (m_ready) SetLed("MSG_READY", 255);
    return in;
}
