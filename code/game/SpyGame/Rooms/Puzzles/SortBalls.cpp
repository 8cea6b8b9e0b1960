/*
 * Runs the ball sorting room. Build reads the settings once after loading and makes the ball
 * records: indices 2k and 2k+1 for ordinary kind k, and the bloody ball at kBloodyBall. It then
 * draws m_order, a list of ball indices that ends with the bloody ball. ClickFocusedItem only
 * records which basket was clicked and whether it matched; FrameMove acts on that record and
 * drives the ball at entry m_current through ready, appearing and waiting, then thrown or leaving.
 * m_remaining counts the ordinary balls still to sort, and at 0 NextBall points m_current at the
 * bloody entry. Solve and the bloody ball's finished flight both end in Win.
 */
#include "Rooms/Puzzles/SortBalls.h"

#include <algorithm>
#include <limits>

#include "Dialogs/CInGameInterface.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_resmanager.h"
#include "gfx/a_advanim.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObjAdvAnim.h"
#include "platform/pf_time.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_random.h"
#include "util/a_string.h"

namespace {

// Indexed by kind: ClickFocusedItem compares a basket's index here with the current ball's kind,
// so "DOWN" at index 3 is the bloody kind's basket.
constexpr const char* kDirections[SortBalls::kKinds] = {"LEFT", "UP", "RIGHT", "DOWN"};
// Indexed by kind as well; entry kBloodyKind names the bloody ball's items.
constexpr const char* kPrefixes[SortBalls::kKinds] = {"#H_BASKET", "#H_SOCCER", "#H_FOOTBALL", "#H_BLOODY"};
// Per ordinary kind: its throw sound, its correct sound and the to-net frame the correct sound waits
// to be passed.
constexpr SortBalls::Sound kThrowSounds[3] = {SortBalls::SND_BASKETBALL, SortBalls::SND_FOOTBALL, SortBalls::SND_RUGBY};
constexpr SortBalls::Sound kCorrectSounds[3] = {SortBalls::SND_BASKETBALL_CORRECT, SortBalls::SND_FOOTBALL_CORRECT,
                                                SortBalls::SND_RUGBY_CORRECT};
constexpr int32_t kCorrectFrames[3] = {28, 27, 22};
// More balls before the bloody one than any room asks for; a larger "CountBalls" keeps the default.
constexpr int32_t kMaxBallCount = 1000;
// A waiting ball's time when the settings give none that plays: the gallery's own.
constexpr float kDefaultThinkingTime = 4.0f;
// A ball that waits longer than this for an answer is taken for bad data.
constexpr float kMaxThinkingTime = 3600.0f;

}  // namespace

// Must follow the order of the Sound enum: Build looks up each sound by the name at its enum
// value.
const char* const SortBalls::kSoundNames[SND_COUNT] = {
    "basketball", "basketball_correct", "football",          "football_correct",     "rugby",
    "rugby_correct", "throw_wrong",     "ball_appearance",   "ball_disappearance",   "ball_with_blood_found"};

SortBalls::SortBalls() {
    // The fader fades out the red cross shown for a missed ball.
    m_fader.m_defaultSpeed = 1.0f;
    m_fader.m_defaultFadeOut = true;
    m_propertys.canSolve = true;
}

// ---- set-up

void SortBalls::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    // Build runs only when the base init left the room in ROOM_INITED.
    if (m_state != ROOM_INITED) return;
    Build();
}

void SortBalls::Build() {
    // 2.
    for (int i = 0; i < SND_COUNT; ++i) m_ballSounds[static_cast<std::size_t>(i)] = GetSound(kSoundNames[i]);
    m_directions.assign(std::begin(kDirections), std::end(kDirections));
    m_prefixes.assign(std::begin(kPrefixes), std::end(kPrefixes));
    m_balls.clear();
    m_order.clear();
    m_baskets.fill(nullptr);
    m_redCross = nullptr;
    m_winSound = nullptr;
    // 3.
    // Every key has a default that plays: four seconds a ball, no step back.
    cRoomValues values(*this, m_roomIni);
    // Whether the room lists "Settings" decides, below, whether a default for "CountBalls" is
    // supplied.
    const bool settingsListed = values.Optional("Settings");
    values.Section("Settings", {{"TimeForThinking", string_format("%g", static_cast<double>(kDefaultThinkingTime))},
                                {"BallCountIfBloodyNotKeep", "0"}});
    // No time at all would send every ball away in the frame it starts to wait.
    m_thinkingTime = values.Float("TimeForThinking", kDefaultThinkingTime, kAboveZero, kMaxThinkingTime);
    m_stepBack = values.Int("BallCountIfBloodyNotKeep", 0, 0, kMaxBallCount);
    // Without a count that plays: a ball of each ordinary kind, and always more than the step back.
    const int32_t balls = std::max(kKinds - 1, m_stepBack + 1);
    if (settingsListed) values.Section("Settings", {{"CountBalls", std::to_string(balls)}});
    m_ballCount = values.Int("CountBalls", balls, 1, kMaxBallCount);
    m_remaining = m_ballCount;
    // 4.
    // Without a win sound the win is silent.
    values.Section("Sounds");
    m_winSound = values.Sound("WinSound", "");
    // A count at or below the step back still plays: Draw gets a range below 1 and always returns
    // entry 0.
    if (m_ballCount <= m_stepBack) {
        log_printf("%s(). Room '%s', CountBalls %d is not above BallCountIfBloodyNotKeep %d", "SortBalls::AfterLoadInit",
                   m_name.c_str(), m_ballCount, m_stepBack);
    }
    // 5. Missing items are logged by the lookups, once.
    for (int i = 0; i < kKinds; ++i) m_baskets[static_cast<std::size_t>(i)] = GetItem(kDirections[i]);
    m_redCross = GetItem("RED_CROSS");
    // 6.
    a_srand(platform::tickMs());
    // 7.
    for (int32_t kind = 0; kind < 3; ++kind) {
        const std::string prefix = kPrefixes[kind];
        CSpyItem* appear = GetItem(prefix + "_BALL_APPEAR");
        CSpyItem* toNet = GetItem(prefix + "_BALL_TO_NET");
        for (int second = 0; second < 2; ++second) {
            auto ball = std::make_shared<BALL_DATA>();
            ball->state = BALL_READY;
            ball->kind = kind;
            ball->appear = appear;
            // The second ball of a kind flies with its own to-net item, so its throw can play
            // while the first's is still running. An existing clone is reused before a new one is
            // made.
            if (toNet != nullptr && second == 1) {
                const std::string clone = prefix + "_BALL_TO_NET" + "C";
                ball->toNet = m_items.FindItem(clone);
                if (ball->toNet == nullptr) ball->toNet = m_items.CloneItem(toNet->GetKeyRef().GetItemName(), clone, nullptr, nullptr);
            } else {
                ball->toNet = toNet;
            }
            m_balls.push_back(std::move(ball));
        }
    }
    // 8. Two balls of one kind in a row use its two records.
    bool used[3] = {false, false, false};
    for (int32_t i = 0; i < m_ballCount; ++i) {
        const int32_t k = a_rand() % 3;
        // Consecutive draws of a kind alternate between its two records. Example: draws 1, 1, 0, 1
        // give entries 2, 3, 0, 2.
        m_order.push_back(used[k] ? 2 * k + 1 : 2 * k);
        used[k] = !used[k];
    }
    // The bloody entry sits at index m_ballCount, which is where NextBall, Solve and the step back
    // point m_current.
    m_order.push_back(kBloodyBall);
    // 9.
    auto bloody = std::make_shared<BALL_DATA>();
    bloody->state = BALL_READY;
    bloody->kind = kBloodyKind;
    bloody->appear = GetItem(std::string(kPrefixes[kBloodyKind]) + "_BALL_APPEAR");
    bloody->toNet = GetItem(std::string(kPrefixes[kBloodyKind]) + "_BALL_TO_NET");
    m_balls.push_back(std::move(bloody));
}

void SortBalls::ResetBallStates() {
    for (const auto& ball : m_balls) ball->state = BALL_READY;
}

void SortBalls::Reset() {
    // Before the room is built there are no balls or settings to reset.
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    m_thinkingTimer = 0.0f;
    m_remaining = m_ballCount;
    m_current = 0;
    m_clickPending = false;
    m_clickCorrect = false;
    m_correctSoundPending = false;
    m_pendingBall = 0;
    ResetBallStates();
    m_fader.Clear();
    m_solved = false;
    m_hintStep = 1;
    // A win clears the solve switch; a new game offers Solve again.
    m_propertys.canSolve = true;
    // Each ball item is set back with PlayAnim(false) and hidden, so no ball shows until FrameMove
    // brings one up.
    for (const auto& ball : m_balls) {
        for (CSpyItem* item : {ball->appear, ball->toNet}) {
            if (item == nullptr) continue;
            item->PlayAnim(false);
            item->SetVisible(false);
        }
    }
}

// ---- play

bool SortBalls::ClickFocusedItem() {
    const bool result = CRoomBase::ClickFocusedItem();
    // Any click drops an answer not yet handled; only a basket click below sets a new one.
    m_clickPending = false;
    // The baskets stay once the room is done, and answer no more.
    if (m_solved) return result;
    const CSpyItem* item = GetItemUnderCursor();
    if (item == nullptr) return result;
    int32_t d = -1;
    // d becomes the index of the clicked basket, which is also the kind it accepts; -1 if the item
    // is no basket.
    for (int32_t i = 0; i < static_cast<int32_t>(m_directions.size()); ++i) {
        if (item->IsNamed(m_directions[static_cast<std::size_t>(i)])) d = i;
    }
    // A room without balls has no current ball to answer.
    if (d < 0 || !IndexIn(m_current, m_order.size())) return result;
    m_clickPending = true;
    // The answer is judged here against the ball now up, but FrameMove applies it only while that
    // ball is waiting.
    m_clickCorrect = d == m_balls[static_cast<std::size_t>(m_order[static_cast<std::size_t>(m_current)])]->kind;
    // A wrong basket sounds at once; the ball's leaving follows in FrameMove.
    if (!m_clickCorrect) Play(SND_THROW_WRONG);
    return result;
}

// Example: a range of 3 gives 0, 1 or 2; a range of 0 or below gives 0.
int32_t SortBalls::Draw(int32_t range) { return range < 1 ? 0 : a_rand() % range; }

void SortBalls::NextBall() {
    // Nothing left to sort: m_current goes to the bloody ball's entry.
    if (m_remaining == 0) {
        m_current = m_ballCount;
        return;
    }
    m_current += 1;
    // Past the last ordinary entry the play wraps to a random entry. Example: 5 balls with a step
    // back of 2 wrap to entry 0, 1 or 2.
    if (m_current >= m_ballCount) m_current = Draw(m_ballCount - std::max(m_stepBack, 0));
}

int32_t SortBalls::FrameMove(float dt, bool frozen) {
    const int32_t state = CRoomBase::FrameMove(dt, frozen);
    // 1. A room without balls (no "Settings" or "Sounds") does nothing.
    if (!IsActive() || frozen || m_remaining == -1 || m_solved || !IndexIn(m_current, m_order.size())) return state;
    // 2.
    const std::shared_ptr<BALL_DATA>& ballRef = m_balls[static_cast<std::size_t>(m_order[static_cast<std::size_t>(m_current)])];
    // b stays bound to this frame's ball: after NextBall moves m_current, the later steps still
    // act on this ball.
    BALL_DATA& b = *ballRef;
    // 3.
    if (m_correctSoundPending && IndexIn(m_pendingBall, m_order.size())) {
        const BALL_DATA& thrown = *m_balls[static_cast<std::size_t>(m_order[static_cast<std::size_t>(m_pendingBall)])];
        if (thrown.kind >= 0 && thrown.kind < 3 && ToNetFrame(thrown.toNet) > kCorrectFrames[thrown.kind]) {
            Play(kCorrectSounds[thrown.kind]);
            m_correctSoundPending = false;
        }
    }
    // 4. A ball without its items stalls the play.
    if (b.appear != nullptr && b.toNet != nullptr) {
        // 5.
        if (b.state == BALL_READY) {
            // The appear animation runs forward. The thinking timer restarts, so time spent
            // appearing does not count against the player.
            b.state = BALL_APPEARING;
            SetAppearReverse(b.appear, false);
            b.appear->PlayAnim(false);
            b.appear->SetVisible(true);
            m_thinkingTimer = 0.0f;
            ShowBaskets(true);
            Play(SND_APPEARANCE);
        }
        // 6.
        if (b.state == BALL_APPEARING && !b.appear->IsAnimPlaying()) b.state = BALL_WAITING;
        // 7.
        if (b.state == BALL_WAITING) {
            if (!m_clickPending) {
                m_thinkingTimer += dt;
                // Example: with 4 seconds to think, the ball leaves in the first frame after 4
                // seconds without an answer.
                if (m_thinkingTimer > m_thinkingTime) {
                    SetAppearReverse(b.appear, true);
                    b.appear->PlayAnim(false);
                    b.state = BALL_LEAVING;
                    Play(SND_DISAPPEARANCE);
                    ShowBaskets(false);
                    if (m_redCross != nullptr) {
                        m_redCross->SetVisible(true);
                        m_fader.StartFade(m_redCross, -1, 0.0f);
                    }
                    m_thinkingTimer = 0.0f;
                }
            } else if (!m_clickCorrect) {
                // A wrong answer also drops a correct sound still waiting from the previous throw.
                m_correctSoundPending = false;
                SetAppearReverse(b.appear, true);
                // The waiting ball's appear animation has finished, so it is started again, now
                // reversed, to play the ball away.
                if (!b.appear->IsAnimPlaying()) b.appear->PlayAnim(false);
                b.state = BALL_LEAVING;
                Play(SND_DISAPPEARANCE);
                if (m_redCross != nullptr) {
                    m_redCross->SetVisible(true);
                    m_fader.StartFade(m_redCross, -1, 0.0f);
                }
                ShowBaskets(false);
                m_clickPending = false;
                m_clickCorrect = false;
            } else {
                b.appear->SetVisible(false);
                b.toNet->PlayAnim(false);
                b.toNet->SetVisible(true);
                b.state = BALL_THROWN;
                m_clickPending = false;
                m_clickCorrect = false;
                m_correctSoundPending = true;
                m_pendingBall = m_current;
                if (b.kind >= 0 && b.kind < 3) {
                    m_remaining -= 1;
                    // Every ball, this one included, goes back to ready. The thrown ball's to-net
                    // item keeps flying on its own, and the next ball starts from step 5.
                    ResetBallStates();
                    NextBall();
                    Play(kThrowSounds[b.kind]);
                } else {
                    // The bloody ball stays thrown: step 9 wins once its flight ends.
                    Play(SND_BLOOD_FOUND);
                }
            }
        }
        // 8.
        if (b.state == BALL_LEAVING && !b.appear->IsAnimPlaying()) {
            ResetBallStates();
            // A missed bloody ball sends the player back to sort m_stepBack more balls, starting
            // at a random entry.
            if (b.kind == kBloodyKind) {
                if (m_stepBack <= 0) {
                    // Nothing to sort again: the bloody ball comes back at once.
                    m_remaining = 0;
                    m_current = m_ballCount;
                } else {
                    m_remaining = m_stepBack;
                    // Example: 5 balls and a step back of 2 give 2 to sort from entry 0, 1 or 2.
                    // After the second is sorted, NextBall puts m_current at 5, the bloody entry.
                    m_current = Draw(m_ballCount - m_stepBack);
                }
            } else {
                // A missed ordinary ball does not lower m_remaining: it counts as not sorted.
                NextBall();
            }
        }
    }
    // 9.
    if (b.kind == kBloodyKind && b.state == BALL_THROWN && b.toNet != nullptr && !b.toNet->IsAnimPlaying()) Win();
    // 10.
    m_fader.Update(dt);
    return state;
}

void SortBalls::Win() {
    m_solved = true;
    ShowMessage("AFTER_WIN");
    if (m_winSound != nullptr) m_winSound->play(false, -1, -2);
    // The room is done: the panel offers no Solve for it any more.
    m_propertys.canSolve = false;
    // Hides the panel's Solve button along with clearing the switch above.
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
    // The bloody ball lies in its basket: the baskets stay on the wall.
    ShowBaskets(true);
}

void SortBalls::Solve() {
    ++m_solveCount;
    for (const auto& ball : m_balls) {
        ball->state = BALL_READY;
        for (CSpyItem* item : {ball->appear, ball->toNet}) {
            if (item != nullptr) item->SetVisible(false);
        }
    }
    // m_current points at the bloody entry, so the next FrameMove reaches step 9 with the bloody
    // ball thrown. It wins there once the to-net item reports no animation playing.
    m_current = m_ballCount;
    Play(SND_BLOOD_FOUND);
    if (m_balls.size() > static_cast<std::size_t>(kBloodyBall)) {
        BALL_DATA& bloody = *m_balls[static_cast<std::size_t>(kBloodyBall)];
        if (bloody.toNet != nullptr) bloody.toNet->SetVisible(true);
        bloody.state = BALL_THROWN;
    }
    m_remaining = 0;
    // The panel is changed only in an active room that is not yet won.
    if (m_state == ROOM_ACTIVE && !m_solved) {
        Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
        if (m_interface != nullptr) m_interface->panel.SetHintsEnabled(false);
    }
    // The bloody ball flies into its basket, which shows even when a missed ball had hidden them.
    ShowBaskets(true);
    // Without the bloody ball's flight to wait for (no balls, or no to-net item) the room is won now.
    const bool flies = m_balls.size() > static_cast<std::size_t>(kBloodyBall) &&
                       m_balls[static_cast<std::size_t>(kBloodyBall)]->toNet != nullptr && !m_order.empty();
    if (!flies && !m_solved) Win();
}

void SortBalls::ShowHint() {
    ShowMessage("HINT_MSG");
    // From the second hint on, the panel's hint count is raised by one.
    if (m_hintStep > 1 && m_interface != nullptr) m_interface->panel.SetHintsCount(m_interface->panel.GetHintsCount() + 1);
    UpdateHints();
    m_hintStep += 1;
}

bool SortBalls::IsHintAvailable() { return !m_solved; }

// ---- helpers

void SortBalls::ShowBaskets(bool visible) {
    for (CSpyItem* basket : m_baskets) {
        if (basket != nullptr) basket->SetVisible(visible);
    }
}

void SortBalls::Play(Sound which) const {
    // A sound that failed to load leaves that event silent.
    if (aSound* sound = m_ballSounds[which]) sound->play(false, -1, -2);
}

int32_t SortBalls::ToNetFrame(const CSpyItem* item) {
    // A null item or one without a layered animation reads as frame 0, so a pending correct sound
    // waits for frame 0 to be passed.
    const auto* object = item != nullptr ? dynamic_cast<const CSpyObjAdvAnim*>(item->GetObject()) : nullptr;
    return object != nullptr && object->GetAnim() != nullptr ? object->GetAnim()->GetFrameNumber() : 0;
}

void SortBalls::SetAppearReverse(CSpyItem* item, bool reverse) {
    // item is dereferenced: callers pass a ball's appear item only after checking it is not null.
    auto* object = dynamic_cast<CSpyObjAdvAnim*>(item->GetObject());
    if (object != nullptr && object->GetAnim() != nullptr) object->GetAnim()->SetReverse(reverse);
}

// ---- saves

aPayloadWriter& SortBalls::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    m_fader.Save(out, this);
    out.writeFlag(m_solved);
    out.writeInt(m_remaining);
    out.writeFloat(m_thinkingTimer);
    out.writeInt(m_current);
    out.writeFlag(m_clickPending);
    out.writeFlag(m_clickCorrect);
    out.writeFlag(m_correctSoundPending);
    out.writeInt(m_pendingBall);
    out.writeInt(m_hintStep);
    // The order and states are written without a count; LoadSelf takes their sizes from the room's
    // own data.
    for (int32_t entry : m_order) out.writeInt(entry);
    for (const auto& ball : m_balls) out.writeInt(ball->state);
    return out;
}

aPayloadReader& SortBalls::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    // The fader loads into a copy, so a refused block leaves the running one untouched.
    cItemFader fader = m_fader;
    fader.Load(block, cItemRefReader(m_items));
    const bool solved = block.readFlag();
    const int32_t remaining = block.readInt();
    const float thinkingTimer = block.readFloat();
    const int32_t current = block.readInt();
    const bool clickPending = block.readFlag();
    const bool clickCorrect = block.readFlag();
    const bool correctSoundPending = block.readFlag();
    const int32_t pendingBall = block.readInt();
    const int32_t hintStep = block.readInt();
    // The sizes come from the room built by Build, so a block made from other data fails the
    // checks below.
    std::vector<int32_t> order(m_order.size());
    for (int32_t& entry : order) entry = block.readInt();
    std::vector<int32_t> states(m_balls.size());
    for (int32_t& s : states) s = block.readInt();
    // The order holds ball indices and ends with the bloody ball; the indices name entries of it.
    bool valid = AllFinite({thinkingTimer}) && remaining >= -1 && current >= 0 && current <= m_ballCount &&
                 (order.empty() || IndexIn(current, order.size())) &&
                 (order.empty() ? pendingBall == 0 : IndexIn(pendingBall, order.size()));
    // Example: with 3 balls, [0, 3, 2, 6] passes, while [0, 6, 2, 6] fails at its second entry.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const bool last = i + 1 == order.size();
        valid = valid && (last ? order[i] == kBloodyBall : IndexIn(order[i], static_cast<std::size_t>(kBloodyBall)));
    }
    for (int32_t s : states) valid = valid && s >= BALL_APPEARING && s <= BALL_READY;
    // On a refused block every read value is dropped and the room keeps its current state.
    if (!AcceptPuzzleBlock(*this, "SortBalls::LoadSelf", block, valid)) return in;
    m_fader = std::move(fader);
    m_solved = solved;
    m_remaining = remaining;
    m_thinkingTimer = thinkingTimer;
    m_current = current;
    m_clickPending = clickPending;
    m_clickCorrect = clickCorrect;
    m_correctSoundPending = correctSoundPending;
    m_pendingBall = pendingBall;
    m_hintStep = hintStep;
    m_order = std::move(order);
    // states has exactly m_balls.size() entries, so each ball gets the state read for it.
    for (std::size_t i = 0; i < m_balls.size(); ++i) m_balls[i]->state = states[i];
    return in;
}
