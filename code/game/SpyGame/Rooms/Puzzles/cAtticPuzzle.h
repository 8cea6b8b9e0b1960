#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Rooms/Kit/cPuzzleHelpers.h"
#include "Rooms/Generic/cRoomClickCounter.h"
#include "geom/a_curve.h"

// The attic: a click-counter room (its "Counter" lists keep working) with three mechanisms.
// - A ball throw: with the ball on the cursor, a left click in the band tx - w .. tx + 3 w of the
//   target (x only) rolls the ball to the target's top centre, then drops it to the target's centre
//   while the target disappears; the end of the roll starts the animation runner, and "signalTimer"
//   seconds after the drop the alarm loops and "COMPLETE" shows. A right click puts the ball back.
// - A two-step clicker: a first-list item arms it (the revealed item's "UserData" holds "*"), a
//   second-list item then shows the revealed item; any other click disarms it.
// - The animation runner of the "AutoAnimRunner_<n>" sections.
//
// Settings ("room_ext.ini"): [AutoAnimRunner_<n>] anim, onStart, onFinish, hideAfterEnd,
// prevRunDelay; [PuzzleBall] ball, target, speed, speedKachel, signalTimer; [Clicker] clickFirst,
// clickSecond, show. The speeds (room units a second) lie above 0 and at most 10000, defaults 400
// and 150; signalTimer in 0 .. 600 s, default 0; prevRunDelay in -600 .. 600 s, default -1. A
// mechanism whose items are missing is left out (logged once after loading): no ball, no throw or
// return; no target, no throw; no revealed item, no clicker.
//
// Block after the base record: runner's current entry (int32), roll path and drop path (each an
// int32 byte length L and L bytes of the curve's record), countdown (float), completed (byte),
// the alarm's sound state.
class cAtticPuzzle : public cRoomClickCounter {
public:
    cAtticPuzzle() = default;
    ~cAtticPuzzle() override = default;

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    static const char* GetClassStaticName() { return "AtticPuzzle"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    int32_t FrameMove(float dt, bool frozen) override;
    void OnClickWithCursorItem(float dt) override;
    void OnClick(float dt) override;
    void StopSounds() override;

    const cAutoAnimRunner& GetRunner() const { return m_runner; }
    CSpyItem* GetBall() const { return m_ball; }
    CSpyItem* GetTarget() const { return m_target; }
    CSpyItem* GetRevealed() const { return m_revealed; }
    const aCurve& GetRollPath() const { return m_roll; }
    const aCurve& GetDropPath() const { return m_drop; }
    float GetCountdown() const { return m_countdown; }
    bool IsCompleted() const { return m_completed; }
    aSound* GetAlarm() const { return m_alarm; }

    static constexpr float kIdle = -1.0f;
    static constexpr float kRaised = -2.0f;

private:
    // The alarm looping and "COMPLETE" shown, once the countdown has run out.
    void CompletionStep();
    // The ball on the path's point, both coordinates truncated.
    void FollowPath(const aCurve& path);

    cAutoAnimRunner m_runner;
    CSpyItem* m_ball = nullptr;
    CSpyItem* m_target = nullptr;
    aCurve m_roll;
    float m_rollSpeed = 0.0f;
    aCurve m_drop;
    float m_dropSpeed = 0.0f;
    aSound* m_putSound = nullptr;
    float m_signalDelay = 0.0f;
    float m_countdown = kIdle;
    aSound* m_alarm = nullptr;
    bool m_completed = false;
    std::vector<std::string> m_firstClicks;
    std::vector<std::string> m_secondClicks;
    CSpyItem* m_revealed = nullptr;
    CSpyItem* m_complete = nullptr;
};
