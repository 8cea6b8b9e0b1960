#pragma once

// The ball sorting room: balls of three kinds come up one after the other, each with its appear
// animation, and wait; a click on the basket of the ball's kind ("LEFT", "UP", "RIGHT") sends it
// flying into its basket, a wrong basket or a ball left waiting too long makes it leave with the red
// cross. After "CountBalls" sorted balls the bloody ball comes up (basket "DOWN"): sorting it wins,
// missing it sends the player back to sort "BallCountIfBloodyNotKeep" balls more.
//
// room.ini [Settings]: TimeForThinking (seconds, float), BallCountIfBloodyNotKeep, CountBalls
// (integers); [Sounds]: WinSound. Without either section, or a key of it (said with the key), the
// room plays on its defaults (4 seconds, no step back, three balls or one more than the step back; a
// silent win). Items: per kind <prefix>_BALL_APPEAR and <prefix>_BALL_TO_NET
// (layered animations; the second ball of a kind flies with a clone of the latter named with a
// "C" after it), the baskets, "RED_CROSS". Texts: "AFTER_WIN", "HINT_MSG".
//
// Block after the base record: the fader's record; solved (byte); remaining (int32); thinking timer
// (float); current (int32); click pending, click correct, correct sound pending (bytes); pending
// ball, hint step (int32); the order and the ball states, one int32 each, no count (the room's data
// fixes how many: a block of other data is refused).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cItemFader.h"

class SortBalls : public CRoomBase {
public:
    // One ball: its state, its kind and its two items (the appear item is shared by both balls of a
    // kind).
    struct BALL_DATA {
        int32_t state = 4;
        int32_t kind = 0;
        CSpyItem* appear = nullptr;
        CSpyItem* toNet = nullptr;
    };
    enum BallState : int32_t { BALL_APPEARING = 0, BALL_THROWN = 1, BALL_WAITING = 2, BALL_LEAVING = 3, BALL_READY = 4 };
    static constexpr int32_t kKinds = 4;
    static constexpr int32_t kBloodyKind = 3;
    static constexpr int32_t kBloodyBall = 6;
    // The ten sounds in field order.
    enum Sound : uint8_t {
        SND_BASKETBALL,
        SND_BASKETBALL_CORRECT,
        SND_FOOTBALL,
        SND_FOOTBALL_CORRECT,
        SND_RUGBY,
        SND_RUGBY_CORRECT,
        SND_THROW_WRONG,
        SND_APPEARANCE,
        SND_DISAPPEARANCE,
        SND_BLOOD_FOUND,
        SND_COUNT
    };
    static const char* const kSoundNames[SND_COUNT];

    SortBalls();

    static const char* GetClassStaticName() { return "SortBalls"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    int32_t FrameMove(float dt, bool frozen) override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override;
    bool ClickFocusedItem() override;

    // Every ball's state = ready.
    void ResetBallStates();

    // What the tests read.
    const std::vector<std::shared_ptr<BALL_DATA>>& GetBalls() const { return m_balls; }
    const std::vector<int32_t>& GetOrder() const { return m_order; }
    const std::array<CSpyItem*, kKinds>& GetBaskets() const { return m_baskets; }
    float GetThinkingTime() const { return m_thinkingTime; }
    int32_t GetStepBack() const { return m_stepBack; }
    int32_t GetBallCount() const { return m_ballCount; }
    bool IsSolved() const { return m_solved; }
    int32_t GetRemaining() const { return m_remaining; }
    float GetThinkingTimer() const { return m_thinkingTimer; }
    int32_t GetCurrent() const { return m_current; }
    bool IsClickPending() const { return m_clickPending; }
    bool IsClickCorrect() const { return m_clickCorrect; }
    bool IsCorrectSoundPending() const { return m_correctSoundPending; }
    int32_t GetPendingBall() const { return m_pendingBall; }
    int32_t GetHintStep() const { return m_hintStep; }
    const cItemFader& GetFader() const { return m_fader; }
    aSound* GetBallSound(Sound which) const { return m_ballSounds[which]; }
    aSound* GetWinSound() const { return m_winSound; }

private:
    // The settings, the baskets, the balls and the order, once after loading.
    void Build();
    // An entry of the order below the range (entry 0 for a range below 1).
    static int32_t Draw(int32_t range);
    // The entry of the order the play goes on at after a sorted ball.
    void NextBall();
    void Win();
    void ShowBaskets(bool visible);
    void Play(Sound which) const;
    // The to-net animation's frame over its play list (0 without a layered animation).
    static int32_t ToNetFrame(const CSpyItem* item);
    static void SetAppearReverse(CSpyItem* item, bool reverse);

    std::array<CSpyItem*, kKinds> m_baskets{};
    std::vector<std::string> m_directions;
    std::vector<std::shared_ptr<BALL_DATA>> m_balls;
    std::vector<std::string> m_prefixes;
    aSound* m_winSound = nullptr;
    float m_thinkingTime = 0.0f;
    int32_t m_stepBack = 0;
    int32_t m_ballCount = 0;
    bool m_solved = false;
    int32_t m_remaining = 0;
    float m_thinkingTimer = 0.0f;
    int32_t m_current = 0;
    std::vector<int32_t> m_order;
    bool m_clickPending = false;
    bool m_clickCorrect = false;
    cItemFader m_fader;
    std::array<aSound*, SND_COUNT> m_ballSounds{};
    bool m_correctSoundPending = false;
    int32_t m_pendingBall = 0;
    int32_t m_hintStep = 1;
    CSpyItem* m_redCross = nullptr;
};
