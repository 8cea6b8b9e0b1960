/*
 * Sets up a flower-and-grave room whose matching is done by the room's data, and adds completion,
 * hints, Solve and save state around it. AfterLoadInit fills three vectors that share one index
 * per flower (flower, grave and vase items) and looks up the phones and the win sound; Reset
 * clears the hint state. Each frame, FrameMove completes the puzzle once "#H_CELL_PHONE" is
 * visible, and CompletePuzzle sets m_solved so that this happens only once. Hints run on
 * m_hintStep and one flag per flower, and LoadSelf accepts the flags only when the saved count
 * matches the flower list.
 */
#include "Rooms/Puzzles/FlowerNameMatch.h"

#include <limits>

#include "Dialogs/CInGameInterface.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_resmanager.h"
#include "items/CSpyItem.h"
#include "sound/a_sound.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"

FlowerNameMatch::FlowerNameMatch() { m_propertys.canSolve = true; }

void FlowerNameMatch::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    // Runs only while the room is loading and its resources are done; any other call returns
    // without running the base setup or the lookups below.
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    m_reserved = 10;
    // The order of kFlowers fixes the index i that m_flowers, m_graves, m_vases and m_hintFlags
    // share.
    m_flowerNames.assign(std::begin(kFlowers), std::end(kFlowers));
    m_flowers.clear();
    m_graves.clear();
    m_vases.clear();
    // Flowers, graves and vases the data leaves out are skipped by the hints and by Solve.
    for (const std::string& flower : m_flowerNames) {
        m_flowers.push_back(m_items.FindItem(flower));
        m_graves.push_back(m_items.FindItem("GRAVE_" + flower));
        m_vases.push_back(m_items.FindItem(flower + "_VASE"));
    }
    m_bucket = m_items.FindItem("BUCKET");
    m_cellPhone = m_items.FindItem("#H_CELL_PHONE");
    // Without this item, FrameMove never completes the puzzle.
    if (m_cellPhone == nullptr) {
        log_printf("%s(). Room '%s', no item %s: the puzzle completes only through Solve", "FlowerNameMatch::AfterLoadInit",
                   m_name.c_str(), "#H_CELL_PHONE");
    }
    m_sellPhone = m_items.FindItem("#H_SELL_PHONE");
    m_winSound = nullptr;
    // The graves and flowers are the room's own items; its settings only name the sound of the end.
    cRoomValues values(*this, m_roomIni);
    values.Section("Settings");
    values.Section("Sounds", {{"WinSound", "flowers_win"}});
    // Without the key the room plays its own sound; a sound the game does not have is told and leaves
    // it silent at completion.
    m_winSound = values.Sound("WinSound", "flowers_win");
}

void FlowerNameMatch::Reset() {
    // Does nothing before the room is initialised.
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    m_reserved = 10;
    m_solved = false;
    m_hintStep = 1;
    // One false flag per flower, and step 1, so the next hint is "HINT_MSG1".
    m_hintFlags.assign(m_flowerNames.size(), false);
    // The completion clears the solve switch; a new game offers Solve again.
    m_propertys.canSolve = true;
}

// Compares the item's name with each flower name in turn; the -1 also lets callers use the result
// as a yes/no test.
int32_t FlowerNameMatch::FlowerIndex(const CSpyItem* item) const {
    if (item == nullptr) return -1;
    const std::string& name = item->GetKeyRef().GetItemName();
    for (std::size_t i = 0; i < m_flowerNames.size(); ++i) {
        if (m_flowerNames[i] == name) return static_cast<int32_t>(i);
    }
    return -1;
}

void FlowerNameMatch::CompletePuzzle() {
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    // m_solved stops FrameMove from calling this again on later frames.
    m_solved = true;
    if (m_winSound != nullptr) m_winSound->play(false, -1.0f, -2.0f);
}

int32_t FlowerNameMatch::FrameMove(float dt, bool frozen) {
    if (m_cellPhone != nullptr && !m_solved && m_cellPhone->IsVisible()) CompletePuzzle();
    return CRoomBase::FrameMove(dt, frozen);
}

void FlowerNameMatch::OnClickWithCursorItem(float dt) {
    if (m_focusedItem != nullptr && !m_solved && m_mouseClicked) {
        CSpyItem* flower = m_cursorItem;
        // A flower dropped on any flower or on "BUCKET" leaves the cursor and returns to its start
        // position, visible with its shadow; every other drop, such as one on a grave, is left to
        // the base and the room's data.
        if (FlowerIndex(flower) >= 0 &&
            (FlowerIndex(m_focusedItem) >= 0 || m_focusedItem->GetKeyRef().GetItemName() == "BUCKET")) {
            SetCursorItem(nullptr, nullptr, nullptr);
            if (CScrAdapter<CSpyItem>* adapter = flower->GetScrAdapter()) PlaceAtRoomPoint(*adapter, flower->GetStartPos());
            flower->SetShadowVisible(true);
            flower->SetVisible(true);
            m_systemCursorInView = true;
            return;
        }
    }
    CRoomBase::OnClickWithCursorItem(dt);
}

void FlowerNameMatch::ShowHint() {
    if (m_solved) {
        CRoomBase::ShowHint();
        return;
    }
    bool given = false;
    // Step 1 gives only the general message; every later step looks for the first flower in list
    // order that is visible and not yet hinted. For example, at step 2 with "AFRICAN_DAISY"
    // visible and unflagged, its text is shown if the locale has it, and both the daisy and
    // "GRAVE_AFRICAN_DAISY" are highlighted.
    if (m_hintStep == 1) {
        ShowMessage("HINT_MSG1");
        given = true;
    } else {
        for (std::size_t i = 0; i < m_flowerNames.size() && i < m_hintFlags.size(); ++i) {
            const CSpyItem* flower = m_flowers[i];
            if (flower == nullptr || !flower->IsVisible() || m_hintFlags[i]) continue;
            const std::string text = "HINT_MSG_" + m_flowerNames[i];
            const aLocaleServer* texts = m_resManager != nullptr ? m_resManager->GetLocaleServer() : nullptr;
            if (texts != nullptr && texts->findString(text.c_str(), m_name.c_str()) != nullptr) ShowMessage(text);
            StartHintForItem(m_flowerNames[i]);
            if (m_graves[i] != nullptr) StartHintForItem("GRAVE_" + m_flowerNames[i]);
            m_hintFlags[i] = true;
            given = true;
            break;
        }
    }
    UpdateHints();
    // The step stops at the int32 maximum instead of overflowing.
    if (m_hintStep < std::numeric_limits<int32_t>::max()) ++m_hintStep;
    // With no flower left to hint, the hint goes to "#H_SELL_PHONE" when it is visible; otherwise
    // the panel's hint count goes up by one.
    if (given) return;
    if (m_sellPhone != nullptr && m_sellPhone->IsVisible()) {
        StartHintForItem("#H_SELL_PHONE");
    } else if (m_interface != nullptr) {
        m_interface->panel.SetHintsCount(m_interface->panel.GetHintsCount() + 1);
    }
}

// While the puzzle is unsolved, a hint is always offered, whatever the base says.
bool FlowerNameMatch::IsHintAvailable() { return !m_solved || CRoomBase::IsHintAvailable(); }

void FlowerNameMatch::Solve() {
    ++m_solveCount;
    // Index by index, each present flower is hidden and its vase shown; missing items are skipped.
    for (std::size_t i = 0; i < m_flowers.size(); ++i) {
        if (m_flowers[i] != nullptr) m_flowers[i]->SetVisible(false);
        if (m_vases[i] != nullptr) m_vases[i]->SetVisible(true);
    }
    CompletePuzzle();
}

aPayloadWriter& FlowerNameMatch::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    // The field order here must match LoadSelf.
    out.writeFlag(m_solved);
    out.writeInt(m_reserved);
    out.writeInt(m_hintStep);
    SaveBoolVector(out, m_hintFlags);
    return out;
}

aPayloadReader& FlowerNameMatch::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    // Everything is read into locals first, so a refused block leaves the room's state as it was.
    aPayloadReader block = TakePuzzleBlock(in);
    const bool solved = block.readFlag();
    const int32_t reserved = block.readInt();
    const int32_t hintStep = block.readInt();
    std::vector<bool> flags;
    LoadBoolVector(block, flags);
    // The flags are the flowers' own: a save with another count would point hints past them.
    const bool valid = hintStep >= 1 && flags.size() == m_flowerNames.size();
    if (!AcceptPuzzleBlock(*this, "FlowerNameMatch::LoadSelf", block, valid)) return in;
    m_solved = solved;
    m_reserved = reserved;
    m_hintStep = hintStep;
    m_hintFlags = std::move(flags);
    return in;
}
