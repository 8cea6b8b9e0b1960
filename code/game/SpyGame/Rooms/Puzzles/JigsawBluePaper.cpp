#include "Rooms/Puzzles/JigsawBluePaper.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Dialogs/CInGameInterface.h"
#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "Rooms/CRoomsManager.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "Rooms/Generic/cGenericRooms.h"
#include "Rooms/Kit/cPuzzleHelpers.h"
#include "a_resmanager.h"
#include "items/CSpyItem.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_random.h"

namespace {

constexpr double kQuarterTurn = 1.5707964f;
constexpr double kPi = 3.1415927f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// The shipped paper's pieces are its items "PIECE_<n>".
constexpr const char* kPiecePrefix = "PIECE_";
// More pieces than any paper is torn into.
constexpr int32_t kMostPieces = 999;
const char* const kSoundNames[JigsawBluePaper::SoundCount] = {
    "letter_assemble_grab", "letter_assemble_placeback", "letter_assemble_lock", "letter_assemble_rotate",
    "letter_assemble_completed"};

// A loose piece's place on one axis: a draw in [50, size - 50) when the room is larger than 100
// pixels there, else the middle (the draw is taken all the same, so later draws stay in step).
float LayoutCoordinate(int32_t size) {
    const int32_t draw = a_rand();
    if (size <= 100) return static_cast<float>(size) / 2.0f;
    return static_cast<float>(draw % (size - 100) + 50);
}

}  // namespace

JigsawBluePaper::JigsawBluePaper() : m_transform(&m_pos, &m_scale), m_pulse(&m_transform) {
    m_propertys.canSolve = true;
    m_propertys.showBadClickSigns = false;
}

void JigsawBluePaper::Play(aSound* sound) {
    if (sound != nullptr) sound->play(false, -1.0f, -2.0f);
}

aVector2 JigsawBluePaper::Target(const CSpyItem* piece) const { return m_transform.ToScreen(piece->GetStartPos()); }

// ---- loading

void JigsawBluePaper::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    for (int i = 0; i < SoundCount; ++i) m_sounds[i] = GetSound(kSoundNames[i]);
    m_pairs = cScreenInventaryPair();
    // The pairs bring the scraps the player carries onto the paper: without them no piece can be
    // laid, so the room offers no Solve, no hint and no completion.
    cRoomValues values(*this, m_roomIni);
    m_hasPairs = values.Content("ScreenInventaryPair");
    m_prefix.clear();
    // Without its options (or a key of them) the paper plays on the shipped pieces, none of them
    // locked at the start.
    const bool optionsListed = values.Optional("OPTIONS");
    values.Section("OPTIONS", {{"prefix", kPiecePrefix}, {"mPiecesToLock", "0"}});
    // A prefix of none of the room's items finds no piece: told, and played on as the shipped one.
    m_prefix = values.ItemPrefix("prefix", kPiecePrefix);
    if (m_prefix.empty()) m_prefix = kPiecePrefix;
    // Every piece is an item of the room, "prefix" + n or "prefix" + "0" + n: without a count (or
    // with one past the last piece) the room takes the pieces up to the last it has.
    int32_t count = 0;
    const std::size_t itemCount = std::min<std::size_t>(m_items.GetItemCount(), kMostPieces);
    for (std::size_t n = 1; n <= itemCount; ++n) {
        const std::string number = std::to_string(n);
        if (m_items.HasItem(m_prefix + number) || m_items.HasItem(m_prefix + "0" + number)) count = static_cast<int32_t>(n);
    }
    if (optionsListed) values.Section("OPTIONS", {{"count", std::to_string(count)}});
    count = values.Int("count", count, std::min(count, 1), count);
    m_pieces.clear();
    for (int32_t n = 1; n <= count; ++n) {
        // A piece under its zero-padded name is no miss; one under neither name is logged by its
        // plain name and left out.
        CSpyItem* piece = m_items.FindItem(m_prefix + std::to_string(n));
        if (piece == nullptr) piece = m_items.FindItem(m_prefix + "0" + std::to_string(n));
        if (piece == nullptr) GetItem(m_prefix + std::to_string(n));
        if (piece != nullptr && std::find(m_pieces.begin(), m_pieces.end(), piece) == m_pieces.end()) {
            m_pieces.push_back(piece);
        }
    }
    // No more pieces can lie locked at the first entry than there are; none without the key.
    const auto pieces = static_cast<int32_t>(m_pieces.size());
    m_piecesToLock = values.Int("mPiecesToLock", 0, 0, pieces);
    // Each piece is laid by the scrap paired with it: a paper with a piece that no pair names, or
    // whose pair names no item the player could carry in, can never be completed, and is played as
    // one without its pairs. A pair of no piece is told and left out.
    if (m_hasPairs && values.Optional("ScreenInventaryPair")) {
        const auto isPiece = [this](const std::string& name) {
            return std::any_of(m_pieces.begin(), m_pieces.end(),
                               [&name](const CSpyItem* piece) { return piece->GetKeyRef().GetItemName() == name; });
        };
        m_hasPairs = m_pairs.Init(values, isPiece) && EveryPiecePaired();
    }
    m_completeItem = GetItem("ASSEMBLE_COMPLETE");
    m_propertys.canSolve = m_hasPairs;
    m_pulse.SetPulse(0.4f, 1.0f, 1.4f, 1.0f);
    m_inited = true;
}

bool JigsawBluePaper::EveryPiecePaired() const {
    if (m_pairs.m_screenToInventory.empty()) {
        log_printf("%s. Room '%s', section [ScreenInventaryPair] has no keys: %s", GetClassName(), m_name.c_str(),
                   kCannotBePlayed);
        return false;
    }
    for (const CSpyItem* piece : m_pieces) {
        const std::string& name = piece->GetKeyRef().GetItemName();
        if (!m_pairs.GetPairedName(name).empty()) continue;
        const bool listed = m_pairs.m_screenToInventory.contains(name);
        log_printf("%s. Room '%s', section [ScreenInventaryPair] has no %s '%s': %s", GetClassName(), m_name.c_str(),
                   listed ? "value for key" : "key", name.c_str(), kCannotBePlayed);
        return false;
    }
    return true;
}

void JigsawBluePaper::Reset() {
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    m_pulse.Reset();
    m_fresh = true;
    m_assembled = false;
    m_resort = false;
    // The completion clears the solve switch; a new game offers Solve again (a paper without its
    // pairs none).
    m_propertys.canSolve = m_hasPairs;
}

// ---- entering: the first entry lays the pieces out

void JigsawBluePaper::Enter(CSpyItem* entryItem) {
    CRoomBase::Enter(entryItem);
    if (m_fresh && m_inited) Layout();
}

void JigsawBluePaper::Layout() {
    std::vector<uint16_t> drawn;
    ShuffleNoRepeat(m_piecesToLock, static_cast<int32_t>(m_pieces.size()), drawn);
    m_pulse.Clear();
    CPersonage* personage = Services().Personage();
    const int32_t width = GetWidth(), height = GetHeight();
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        CSpyItem* piece = m_pieces[i];
        const std::string& screenName = piece->GetKeyRef().GetItemName();
        m_pairs.m_screenItems[screenName] = piece;
        const std::string inventoryName = m_pairs.GetPairedName(screenName);
        CSpyItem* inventoryItem = nullptr;
        if (!inventoryName.empty() && personage != nullptr) inventoryItem = personage->GetInventory().GetItem(inventoryName);
        if (!inventoryName.empty()) m_pairs.m_inventoryItems[inventoryName] = inventoryItem;
        if (std::find(drawn.begin(), drawn.end(), static_cast<uint16_t>(i)) != drawn.end()) {
            piece->SetDisabled(true);
            piece->SetVisible(true);
            piece->SetColor(kLockedColour, true);
            m_pulse.AddItem(piece);
            if (inventoryItem != nullptr) Services().RemoveFromInventory(inventoryName);
        } else {
            piece->SetVisible(false);
            piece->SetAngle(static_cast<float>(static_cast<double>(a_rand() & 3) * kPi / 2.0), true);
            const float y = LayoutCoordinate(height);
            const float x = LayoutCoordinate(width);
            piece->SetPos(m_transform.ToScreen(x, y), true);
        }
    }
    m_pulse.Start();
    m_fresh = false;
    // Every piece may lie locked already: the paper is then complete at once.
    CheckComplete();
}

// ---- the cursor: an inventory piece hangs as its screen piece, centred under the pointer

std::shared_ptr<aVector2> JigsawBluePaper::CentredHotspot(const CSpyItem* image) const {
    if (image == nullptr) return nullptr;
    return std::make_shared<aVector2>(aVector2{-0.5f * static_cast<float>(image->GetRoundedWidth()),
                                               -0.5f * static_cast<float>(image->GetRoundedHeight())});
}

void JigsawBluePaper::SetCursorItem(CSpyItem* item, CSpyItem* cursorImage, std::shared_ptr<aVector2> hotspot) {
    if (item != nullptr) {
        const std::string screenName = m_pairs.GetScreenName(item->GetKeyRef().GetItemName());
        if (!screenName.empty()) {
            if (CSpyItem* image = m_items.FindItem(screenName)) {
                cursorImage = image;
                hotspot = CentredHotspot(image);
            }
        }
    }
    CRoomBase::SetCursorItem(item, cursorImage, std::move(hotspot));
}

void JigsawBluePaper::OnClick(float dt) {
    CRoomBase::OnClick(dt);
    if (m_cursorItem != nullptr || m_assembled || !m_hasPairs || !genericrooms::ButtonPressed(0)) return;
    int x = 0, y = 0;
    if (!genericrooms::MousePos(x, y)) return;
    for (CSpyItem* piece : m_pieces) {
        if (piece->IsLocked() || !piece->IsVisible() || !piece->HitTest(x, y)) continue;
        const std::string inventoryName = m_pairs.GetPairedName(piece->GetKeyRef().GetItemName());
        CSpyItem* inventoryItem = m_pairs.GetInventoryItem(inventoryName);
        if (inventoryItem == nullptr) return;
        SetCursorItem(inventoryItem, nullptr, nullptr);
        Play(m_sounds[SoundGrab]);
        return;
    }
}

void JigsawBluePaper::OnClickWithCursorItem(float dt) {
    CRoomBase::OnClickWithCursorItem(dt);
    CSpyItem* held = m_cursorItem;
    // A paper that cannot be played takes no move.
    if (held == nullptr || !m_hasPairs) return;
    const bool left = genericrooms::ButtonPressed(0), right = genericrooms::ButtonPressed(1);
    if (!left && !right) return;
    const std::string& heldName = held->GetKeyRef().GetItemName();
    CSpyItem* piece = m_pairs.GetScreenItem(m_pairs.GetScreenName(heldName));
    if (piece == nullptr) return;
    if (!left) {
        TurnHeldPiece();
        return;
    }
    // The item that was put down is the one a later click picks up again.
    m_pairs.m_inventoryItems[heldName] = held;
    const aVector2 target = Target(piece);
    const aVector2 at = piece->GetPos();
    if (std::fabs(at.x - target.x) < kLockDistance && std::fabs(at.y - target.y) < kLockDistance &&
        std::cos(static_cast<double>(piece->GetAngle())) > 0.99) {
        piece->SetDisabled(true);
        piece->SetColor(kLockedColour, true);
        piece->SetPos(target, true);
        piece->SetInInventory(false);
        m_pulse.Clear();
        m_pulse.AddItem(piece);
        m_pulse.Start();
        Play(m_sounds[SoundLock]);
        m_resort = true;
    } else {
        const float left = m_pos.x * m_scale.x, top = m_pos.y * m_scale.y;
        const float right = left + static_cast<float>(GetWidth()) - static_cast<float>(piece->GetRoundedWidth());
        const float bottom = top + static_cast<float>(GetHeight()) - static_cast<float>(piece->GetRoundedHeight());
        const aVector2 put{std::min(std::max(at.x, left), right), std::min(std::max(at.y, top), bottom)};
        piece->SetPos(put, true);
        Play(m_sounds[SoundPlaceBack]);
    }
    piece->SetVisible(true);
    m_items.MoveItemToTop(piece->GetKeyRef().GetItemName());
    SetCursorItem(nullptr, nullptr, nullptr);
    CheckComplete();
}

void JigsawBluePaper::TurnHeldPiece() {
    if (m_cursorItem == nullptr) return;
    CSpyItem* piece = m_pairs.GetScreenItem(m_pairs.GetScreenName(m_cursorItem->GetKeyRef().GetItemName()));
    if (piece == nullptr) return;
    piece->SetAngle(static_cast<float>(static_cast<double>(piece->GetAngle()) + kQuarterTurn), true);
    Play(m_sounds[SoundRotate]);
}

// ---- the frame: after a lock's pulse the loose pieces come back on top

int32_t JigsawBluePaper::FrameMove(float dt, bool frozen) {
    m_pulse.Update(dt);
    if (!m_pulse.IsRunning() && m_resort) {
        for (CSpyItem* piece : m_pieces) {
            if (!piece->IsLocked() && piece->IsVisible()) m_items.MoveItemToTop(piece->GetKeyRef().GetItemName());
        }
        m_resort = false;
    }
    const int32_t state = CRoomBase::FrameMove(dt, frozen);
    // The room hears no click over the panel, where the strip is: a scrap just taken from the strip
    // is still there under the pointer, and a right click turns it as it does over the desk (the
    // panel takes no right click of its own).
    if (!frozen && m_state == ROOM_ACTIVE && m_cursorItem != nullptr && m_interface != nullptr &&
        genericrooms::ButtonPressed(1) && m_interface->panel.IsPointOverPanel(m_mouseX, m_mouseY) &&
        !m_interface->message.IsPointInside(m_mouseX, m_mouseY)) {
        TurnHeldPiece();
    }
    return state;
}

// ---- completion

void JigsawBluePaper::SnapAll() {
    for (CSpyItem* piece : m_pieces) {
        piece->SetDisabled(true);
        piece->SetColor(kWhite, true);
        piece->SetPos(Target(piece), true);
        piece->SetAngle(0.0f, true);
        piece->SetVisible(true);
    }
}

void JigsawBluePaper::Complete() {
    Play(m_sounds[SoundCompleted]);
    if (m_completeItem != nullptr) m_completeItem->SetVisible(true);
    m_assembled = true;
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
}

void JigsawBluePaper::CheckComplete() {
    if (m_assembled || !m_hasPairs) return;
    for (const CSpyItem* piece : m_pieces) {
        if (!piece->IsLocked()) return;
    }
    SnapAll();
    Complete();
}

void JigsawBluePaper::RemoveFromInventory(const CSpyItem* piece) {
    const std::string inventoryName = m_pairs.GetPairedName(piece->GetKeyRef().GetItemName());
    if (inventoryName.empty()) return;
    // A piece on the cursor goes too: it is locked now.
    if (m_cursorItem != nullptr && m_cursorItem->GetKeyRef().GetItemName() == inventoryName) {
        SetCursorItem(nullptr, nullptr, nullptr);
    }
    Services().RemoveFromInventory(inventoryName);
}

void JigsawBluePaper::ShowHint() {
    if (!m_hasPairs) return;
    for (CSpyItem* piece : m_pieces) {
        if (piece->IsDisabled()) continue;
        piece->SetDisabled(true);
        piece->SetColor(kLockedColour, true);
        piece->SetPos(Target(piece), true);
        piece->SetAngle(0.0f, true);
        piece->SetVisible(true);
        piece->SetInInventory(false);
        Play(m_sounds[SoundLock]);
        RemoveFromInventory(piece);
        break;
    }
    // Also when no piece was left to lock: a paper whose pieces all lay locked completes here.
    CheckComplete();
    UpdateHints();
}

bool JigsawBluePaper::IsHintAvailable() { return !m_assembled && m_hasPairs; }

void JigsawBluePaper::Solve() {
    if (!m_hasPairs) return;
    ++m_solveCount;
    if (m_assembled) return;
    for (const CSpyItem* piece : m_pieces) RemoveFromInventory(piece);
    SnapAll();
    Complete();
}

// ---- saving

aPayloadWriter& JigsawBluePaper::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    out.writeFlag(m_fresh);
    if (m_fresh) return out;
    m_pulse.Save(out, this);
    m_pairs.Save(out, this);
    out.writeFlag(m_assembled);
    out.writeFlag(m_resort);
    return out;
}

aPayloadReader& JigsawBluePaper::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    const bool fresh = block.readFlag();
    if (fresh) {
        if (!AcceptPuzzleBlock(*this, "JigsawBluePaper::LoadSelf", block, true)) return in;
        m_pulse.Reset();
        m_fresh = true;
        m_assembled = false;
        m_resort = false;
        return in;
    }
    // Pulse items and screen pieces must be pieces of this room; inventory items may belong to
    // any room but must resolve.
    bool miss = false;
    const auto isPiece = [this](const CSpyItem* item) {
        return std::find(m_pieces.begin(), m_pieces.end(), item) != m_pieces.end();
    };
    const cItemRefReader refs([this, &miss](const std::string& room, const std::string& item) -> CSpyItem* {
        CSpyItem* found = room == m_name ? m_items.FindItem(item)
                          : m_roomsManager != nullptr ? m_roomsManager->GetItem(room, item)
                                                      : nullptr;
        if (found == nullptr) miss = true;
        return found;
    });
    cAnimateItems pulse(&m_transform);
    pulse.SetPulse(0.4f, 1.0f, 1.4f, 1.0f);
    pulse.Load(block, refs);
    cScreenInventaryPair pairs;
    pairs.Load(block, refs);
    const bool assembled = block.readFlag();
    const bool resort = block.readFlag();
    bool valid = !miss;  // the pulse checks its own numbers
    for (const CSpyItem* item : pulse.GetItems()) valid = valid && isPiece(item);
    for (const auto& [name, item] : pairs.m_screenItems) valid = valid && item != nullptr && isPiece(item);
    if (!AcceptPuzzleBlock(*this, "JigsawBluePaper::LoadSelf", block, valid)) return in;
    m_pulse = std::move(pulse);
    m_pairs = std::move(pairs);
    m_fresh = false;
    m_assembled = assembled;
    m_resort = resort;
    return in;
}
