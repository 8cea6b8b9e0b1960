#include "Rooms/Puzzles/cAtticPuzzle.h"

#include <algorithm>
#include <cmath>

#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Generic/cGenericRooms.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_resmanager.h"
#include "items/CSpyItem.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_saturate.h"
#include "util/a_string.h"

namespace {

// The ball's paths in room units per second: by default, the slowest that still brings the ball
// into the basket in seconds, and the fastest still seen moving.
constexpr float kRollSpeed = 400.0f;
constexpr float kDropSpeed = 150.0f;
constexpr float kSlowestPath = 20.0f;
constexpr float kFastestPath = 10000.0f;
// The longest wait of a runner's entry or of the alarm, in seconds.
constexpr float kLongestDelay = 600.0f;

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// One path of the block: a 32-bit length, then that many bytes of the curve's record. False for a
// length below zero or beyond the block, or bytes the curve does not take whole.
bool readPath(aPayloadReader& block, aCurve& path) {
    const int32_t length = block.readInt();
    if (!block.ok() || length < 0 || static_cast<std::size_t>(length) > block.remaining()) return false;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(length));
    if (length > 0 && !block.readBytes(bytes.data(), bytes.size())) return false;
    return path.Load(bytes.data(), bytes.size());
}

void writePath(aPayloadWriter& out, const aCurve& path) {
    std::vector<uint8_t> bytes(path.Save(nullptr));
    path.Save(bytes.data());
    out.writeInt(static_cast<int32_t>(bytes.size()));
    out.writeBytes(bytes.data(), bytes.size());
}

}  // namespace

void cAtticPuzzle::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    cRoomClickCounter::AfterLoadInit(evidenceBox, invCards);
    m_runner.m_entries.clear();
    m_runner.Clear();
    m_ball = m_target = m_revealed = nullptr;
    m_firstClicks.clear();
    m_secondClicks.clear();
    m_rollSpeed = m_dropSpeed = m_signalDelay = 0.0f;
    aOptionsFile& ini = m_roomExtIni;
    cRoomValues values(*this, ini);
    // The mechanisms set off by the ball: a list read up to its first gap. Without the first, or
    // without a key of it, the first is the gear its own items are made for.
    values.Section("AutoAnimRunner_1",
                   {{"anim", "GEAR"}, {"onStart", "gear_start"}, {"onFinish", "gear_end"}, {"prevRunDelay", "-1"}});
    for (int n = 1;; ++n) {
        const std::string section = "AutoAnimRunner_" + std::to_string(n);
        if (!values.HasKeys(section)) break;
        values.Section(section.c_str());
        cAutoAnimRunner::Entry entry;
        // An entry without its item starts and finishes at once.
        const std::string anim = values.Item("anim", "");
        entry.item = anim.empty() ? nullptr : GetItem(anim);
        entry.startSound = values.Sound("onStart", "");
        entry.finishSound = values.Sound("onFinish", "");
        entry.hideAfterEnd = values.Flag("hideAfterEnd", false);
        entry.delay = values.Float("prevRunDelay", -1.0f, -kLongestDelay, kLongestDelay);
        m_runner.m_entries.push_back(entry);
    }
    // Without its settings, or a key of them, the ball and the basket are the room's own items, the
    // ball rolls and drops at its shipped speeds and the alarm sounds a second after the mechanisms.
    // Without a ball it is neither thrown nor put back; without a basket it is not thrown.
    values.Section("PuzzleBall",
                   {{"ball", "BALL"}, {"target", "TARGET"}, {"speed", "400"}, {"speedKachel", "150"}, {"signalTimer", "1"}});
    // A speed that would never bring the ball in, or a delay that never ends, keeps the default.
    const std::string ball = values.Item("ball", "BALL"), target = values.Item("target", "TARGET");
    m_ball = ball.empty() ? nullptr : GetItem(ball);
    m_target = target.empty() ? nullptr : GetItem(target);
    m_rollSpeed = values.Float("speed", kRollSpeed, kSlowestPath, kFastestPath);
    m_dropSpeed = values.Float("speedKachel", kDropSpeed, kSlowestPath, kFastestPath);
    m_signalDelay = values.Float("signalTimer", 0.0f, 0.0f, kLongestDelay);
    // Without its settings, or a key of them, the clicker is the candle and the trunk that show the
    // note, as the room's own items are made for; without the note there is no clicker.
    values.Section("Clicker", {{"clickFirst", "CANDLE"}, {"clickSecond", "TRUNK"}, {"show", "NOTE"}});
    m_firstClicks = values.Items("clickFirst", {"CANDLE"});
    m_secondClicks = values.Items("clickSecond", {"TRUNK"});
    const std::string show = values.Item("show", "NOTE");
    m_revealed = show.empty() ? nullptr : m_items.FindItem(show);
    m_putSound = GetSound("bowling_put");
    m_alarm = GetSound("alarm");
    m_complete = m_items.FindItem("COMPLETE");
}

void cAtticPuzzle::Reset() {
    if (m_state < ROOM_INITED) return;
    cRoomClickCounter::Reset();
    m_runner.Clear();
    m_roll.Clear();
    m_drop.Clear();
    m_countdown = kIdle;
    m_completed = false;
}

void cAtticPuzzle::Enter(CSpyItem* entryItem) {
    cRoomClickCounter::Enter(entryItem);
    if (m_countdown == kRaised) m_completed = true;
    CompletionStep();
}

void cAtticPuzzle::CompletionStep() {
    if (m_countdown != kRaised || !m_completed) return;
    if (m_alarm != nullptr) m_alarm->play(true, -1.0f, -2.0f);
    if (m_complete != nullptr) m_complete->SetVisible(true);
}

void cAtticPuzzle::FollowPath(const aCurve& path) {
    if (m_ball == nullptr) return;
    float x = 0.0f, y = 0.0f;
    path.GetPosition(x, y, nullptr);
    // A restored path may lead anywhere: the ball stays within what a position holds.
    m_ball->SetPosInt(a_saturateCast<int16_t>(x), a_saturateCast<int16_t>(y), true);
}

int32_t cAtticPuzzle::FrameMove(float dt, bool frozen) {
    if (IsActive()) {
        m_runner.Update(dt);
        if (m_roll.IsPlaying()) {
            const int rolled = m_roll.Update(dt * m_rollSpeed);
            if (rolled == aCurve::MOVING || rolled == aCurve::REACHED_END) FollowPath(m_roll);
            if (rolled == aCurve::REACHED_END) {
                // A finished path is never advanced again; cleared, it saves as it loads.
                m_roll.Clear();
                m_runner.Start();
                if (m_target != nullptr) {
                    const int x = m_target->GetPos().x + m_target->GetRoundedWidth() / 2;
                    const int y = static_cast<int>(m_target->GetPos().y);
                    m_drop.Clear();
                    m_drop.AddIntPoint(x, y);
                    m_drop.AddIntPoint(x, y + m_target->GetRoundedHeight() / 2);
                    m_drop.Start();
                    m_target->SetVisible(false);
                }
            }
        }
        if (m_drop.IsPlaying()) {
            const int dropped = m_drop.Update(dt * m_dropSpeed);
            if (dropped == aCurve::MOVING || dropped == aCurve::REACHED_END) FollowPath(m_drop);
            if (dropped == aCurve::REACHED_END) {
                m_drop.Clear();
                m_countdown = m_signalDelay;
            }
        }
        if (m_countdown > kIdle) {
            m_countdown -= dt;
            if (m_countdown < 0.0f) {
                m_countdown = kRaised;
                m_completed = true;
                CompletionStep();
            }
        }
    }
    return cRoomClickCounter::FrameMove(dt, frozen);
}

void cAtticPuzzle::OnClickWithCursorItem(float dt) {
    if (m_ball != nullptr && m_cursorItem == m_ball) {
        if (m_mouseClicked && m_target != nullptr) {
            const int tx = static_cast<int>(m_target->GetPos().x), ty = static_cast<int>(m_target->GetPos().y);
            const int w = m_target->GetRoundedWidth();
            // Only x is tested: the ball may be thrown from any height.
            if (tx - w <= m_mouseX && m_mouseX <= tx + 3 * w) {
                m_roll.AddIntPoint(m_mouseX, m_mouseY);
                m_roll.AddIntPoint(tx + w / 2, ty);
                m_roll.Start();
                SetCursorItem(nullptr, nullptr, nullptr);
                m_ball->SetDisabled(true);
                m_ball->SetVisible(true);
                if (m_putSound != nullptr) m_putSound->play(false, -1.0f, -2.0f);
                return;
            }
        } else if (genericrooms::ButtonPressed(1)) {
            SetCursorItem(nullptr, nullptr, nullptr);
            const aVector2 start = m_ball->GetStartPos();
            m_ball->SetPos(aVector2{start.x + m_pos.x, start.y + m_pos.y}, true);
            m_ball->SetShadowVisible(true);
            m_ball->SetVisible(true);
            return;
        }
    }
    cRoomClickCounter::OnClickWithCursorItem(dt);
}

void cAtticPuzzle::OnClick(float dt) {
    if (m_mouseClicked && m_revealed != nullptr) {
        if (m_focusedItem == nullptr) {
            m_revealed->SetUserData("");
        } else {
            const std::string& name = m_focusedItem->GetKeyRef().GetItemName();
            if (!contains(m_secondClicks, name)) {
                m_revealed->SetUserData(contains(m_firstClicks, name) ? "*" : "");
            } else if (m_revealed->GetUserData() == "*") {
                m_revealed->SetVisible(true);
            }
        }
    }
    cRoomClickCounter::OnClick(dt);
}

void cAtticPuzzle::StopSounds() {
    cRoomClickCounter::StopSounds();
    if (m_alarm != nullptr) m_alarm->stop();
}

aPayloadWriter& cAtticPuzzle::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    cRoomClickCounter::SaveSelf(system, out);
    m_runner.Save(out, this);
    writePath(out, m_roll);
    writePath(out, m_drop);
    out.writeFloat(m_countdown);
    out.writeFlag(m_completed);
    SaveSoundState(out, &m_alarm);
    return out;
}

aPayloadReader& cAtticPuzzle::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    cRoomClickCounter::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    aPayloadReader runner = block.readBlock(4);
    aPayloadReader probe = runner;
    const int32_t current = probe.readInt();
    aCurve roll, drop;
    bool valid = current >= -1 && current <= static_cast<int32_t>(m_runner.m_entries.size());
    valid = valid && readPath(block, roll) && readPath(block, drop);
    const float countdown = block.readFloat();
    const bool completed = block.readFlag();
    valid = valid && std::isfinite(countdown) && (countdown == kIdle || countdown == kRaised || countdown >= 0.0f);
    // The sound state ends the block: checked on a copy, applied once the block is taken.
    aPayloadReader sound = block.readBlock(block.remaining());
    aPayloadReader soundProbe = sound;
    if (soundProbe.readByte() != 0) {
        for (int i = 0; i < 4; ++i) soundProbe.readByte();
        for (int i = 0; i < 4; ++i) valid = valid && std::isfinite(soundProbe.readFloat());
    }
    valid = valid && soundProbe.ok() && soundProbe.remaining() == 0;
    if (!AcceptPuzzleBlock(*this, "cAtticPuzzle::LoadSelf", block, valid)) return in;
    m_runner.Load(runner, cItemRefReader());
    m_roll = roll;
    m_drop = drop;
    m_countdown = countdown;
    m_completed = completed;
    LoadSoundState(sound, &m_alarm);
    return in;
}
