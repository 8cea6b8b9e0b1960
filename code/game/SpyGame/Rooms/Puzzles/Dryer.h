#pragma once

// A laundry with a row of coin-operated dryers, seen from above over a grid path map, in which the
// current personage walks. The player opens a notice (it carries magic stars), finds thirty hidden
// tokens and then receives a token that never runs out; dropped on a dryer it sends the personage
// there to insert a coin. A dryer runs for a random time, blinks when its time is nearly over, stops
// and cools down. When every dryer runs at once they short-circuit one after another and the puzzle
// is won ("PUZZLE_COMPLETE").
//
// room.ini [Path]: MapSize, CellSize (the map file is "PathMap/dryer.map").
// [DryersSettings]: ItemsPrefix, LampOffset, PSOffset, Time_FullOn, Time_Cool ("min max"
// seconds), PercentBlink (a share, 0 to 1), ItemsID (ids split at commas and blanks).
// [DryersPathfindPos]: Pos<k> = "x y" walk-to cell of dryer k. [Units]: PersStartPos,
// PersRenderDelta, PersZoom, PersSpeed (room units a second, 10; 1 to 2000), BrisseDropCoinAni (the
// coin-drop animation), PersBrisseAni (the personage's 16 figures). A number outside its range
// keeps its default (logged). A section left out is logged once and plays on the laundry's own
// values: [Path] a map of 32 x 24 cells of 20; [DryersSettings] the dryers "Dryer1" to "Dryer3" with
// their lamps at 94 14 and their sparks at -20 40; [DryersPathfindPos] their cells 8 8, 16 8 and 23 8.
// Items: "#N_INSET" (the notice), "#N_INSET_INFO" (its opened view), "TOKEN1".."TOKEN30",
// "#N_TOKEN", "#H_SPARKLE1".."4" and "#H_ANI_LAMP1".."4" (templates cloned per dryer), the dryers'
// main items <prefix><id> and broken items <prefix><id>B, "PUZZLE_COMPLETE".
// Texts: "MSG_SHOW_NOTICE", "MSG_CLOSE_NOTICE", "MSG_AFTER_ISPY", "MSG_WRONG_DRYER",
// "MSG_WINPUZZLE", "PUZ_HINT1".."3"; room tasks "ROOM_TASK2", "NOTEBOOK_TASK".
// Sounds: "dryer_coin_put", "dryer_short_circuit", "dryer_steps", "dryer_turning_off",
// "dryer_turning_on" (each dryer plays its own copies of the last three and the short circuit).
//
// Block after the base record: map flag, done, token search pending, busy (bytes); target dryer
// number (int32); the personage's walker block; every dryer's block in list order; win phase
// (int32); the fader; hint counter, room phase (int32); notice shown (byte). A dryer's block: its
// number; main item, lamp, broken item, sparkles 1 to 4 (references); state (int32); lamp count and
// lamps (references); timer, run time, short-circuit delay (floats); walk-to cell x, y (int32); the
// current sound's code (1 turning on, 2 turning off, 3 short circuit, -1 none); the three sounds'
// states.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cPathWalker.h"
#include "Rooms/Kit/cItemFader.h"
#include "geom/a_pathfind.h"

class cRoomValues;

class aOptionsFile;
class aSoundManager;
class CDryer;

struct cDryerUnit {
public:
    enum State : int32_t { OFF = 0, RUNNING = 1, BLINKING = 2, COOLING = 3, COIN = 4 };

    cDryerUnit() = default;
    cDryerUnit(const cDryerUnit&) = delete;
    cDryerUnit& operator=(const cDryerUnit&) = delete;
    // Releases the dryer's own sound copies.
    ~cDryerUnit();

    void SetState(int32_t state);
    void Update(float dt);
    void Save(aPayloadWriter& out) const;

    int32_t number = 0;
    CSpyItem* mainItem = nullptr;
    CSpyItem* lamp = nullptr;
    CSpyItem* brokenItem = nullptr;
    std::array<CSpyItem*, 4> sparkles{};
    int32_t state = OFF;
    std::vector<CSpyItem*> lamps;
    float timer = 0.0f;
    float runTime = 0.0f;
    float shortDelay = 0.0f;
    int32_t cellX = 1;
    int32_t cellY = 1;
    CDryer* room = nullptr;
    aSound* current = nullptr;
    aSound* turningOn = nullptr;
    aSound* turningOff = nullptr;
    aSound* shortCircuit = nullptr;
    // The manager that made the sound copies (they go back to it).
    aSoundManager* soundManager = nullptr;

    // The code of the current sound in a save block: 1 turning on, 2 turning off, 3 short circuit,
    // -1 none.
    int32_t CurrentSoundCode() const;
    aSound* SoundOfCode(int32_t code) const;
};

class CDryer : public CRoomBase {
public:
    // The personage's states.
    enum PersState : uint32_t { PERS_IDLE = 0, PERS_HELD = 1, PERS_WALK = 2, PERS_WALK_COIN = 3, PERS_DROP_COIN = 4 };
    enum Phase : int32_t { PHASE_NOTICE = 0, PHASE_SEARCH = 1, PHASE_DRYERS = 2 };
    enum WinPhase : int32_t { WIN_WATCH = 0, WIN_ARMED = 1, WIN_SHORTS = 2, WIN_MESSAGE = 3, WIN_COMPLETE = 4, WIN_DONE = 5 };
    static constexpr int kTokenCount = 30;

    CDryer();
    ~CDryer() override;

    static const char* GetClassStaticName() { return "Dryer"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    void Leave() override;
    int32_t FrameMove(float dt, bool frozen) override;
    void SetPos(const aVector2& pos, const aRect* view = nullptr) override;
    void PutPickedItemToInventory() override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override;
    void OnClickWithCursorItem(float dt) override;
    void OnClick(float dt) override;
    void RenderItems() override;
    void StopSounds() override;

    // The personage's settings, read once at the load; LoadUnits places him at every reset.
    void ReadUnits(cRoomValues& values);
    void LoadUnits();
    // The dryers and their settings, read once at the load.
    void LoadDryers(cRoomValues& values);
    void ResetDryers();
    bool AreTokensFound() const;
    void SetTokensDisabled(bool disabled);
    // True when the click was handled (a walk started).
    bool WalkOnClick(bool withCoin);

    // What the dryers and the tests read.
    cItemFader& Fader() { return m_fader; }
    const cItemFader& GetFader() const { return m_fader; }
    float GetBlinkShare() const { return m_blinkShare; }
    aVector2 GetRunRange() const { return m_runRange; }
    aVector2 GetCoolRange() const { return m_coolRange; }
    const std::vector<std::unique_ptr<cDryerUnit>>& GetDryers() const { return m_dryers; }
    const cPathWalker& GetPersonage() const { return m_personage; }
    cPathWalker& Personage() { return m_personage; }
    const cPathMap& GetPathMap() const { return m_pathMap; }
    bool IsDone() const { return m_done; }
    bool IsTokenSearchPending() const { return m_tokenSearchPending; }
    bool IsBusy() const { return m_busy; }
    int32_t GetTargetDryer() const { return m_targetDryer; }
    int32_t GetWinPhase() const { return m_winPhase; }
    int32_t GetHintCounter() const { return m_hintCounter; }
    int32_t GetPhase() const { return m_phase; }
    bool IsNoticeShown() const { return m_noticeShown; }

private:
    // The personage's frame in the walking and coin states.
    void UpdatePersonage(float dt);
    void UpdateWin(float dt);
    // The standing figure facing the way given (an index of the figure list) when there is one.
    void ShowStanding(uint32_t index);
    cDryerUnit* DryerOfNumber(int32_t number) const;
    // The last token found: the token is handed over and the dryers' phase starts.
    void FinishTokenSearch();
    // The token was handed to the player and the dryers still take it.
    bool IsTokenHandedOut() const;
    // The thirty tokens, "#N_INSET", "#N_INSET_INFO", "#N_TOKEN" and "PUZZLE_COMPLETE", looked up once.
    void FindItems();

    // The grid, its searcher, the cell size and the map flag (set to 0 when the map loads).
    cPathMap m_pathMap;
    bool m_done = false;
    bool m_tokenSearchPending = true;
    bool m_busy = true;
    int32_t m_targetDryer = -1;
    cPathWalker m_personage;
    std::vector<std::unique_ptr<cDryerUnit>> m_dryers;
    int32_t m_winPhase = WIN_WATCH;
    cItemFader m_fader;
    int32_t m_hintCounter = 1;
    int32_t m_phase = PHASE_NOTICE;
    bool m_noticeShown = false;
    float m_blinkShare = 0.0f;
    aVector2 m_lampOffset{0.0f, 0.0f};
    aVector2 m_sparkleOffset{0.0f, 0.0f};
    aVector2 m_runRange{0.0f, 0.0f};
    aVector2 m_coolRange{0.0f, 0.0f};
    std::string m_tokenName = "#N_TOKEN";
    aSound* m_coinPutSound = nullptr;
    aSound* m_shortCircuitSound = nullptr;
    aSound* m_stepsSound = nullptr;
    aSound* m_turningOffSound = nullptr;
    aSound* m_turningOnSound = nullptr;

    // Items looked up once after loading.
    std::array<CSpyItem*, kTokenCount> m_tokens{};
    CSpyItem* m_notice = nullptr;      // "#N_INSET"
    CSpyItem* m_noticeInfo = nullptr;  // "#N_INSET_INFO"
    CSpyItem* m_token = nullptr;       // "#N_TOKEN"
    CSpyItem* m_complete = nullptr;    // "PUZZLE_COMPLETE"
    bool m_noNoticeLogged = false;
    // The personage as the settings give him: his start cell, pace, coin and figures.
    aVector2 m_startCell{16.0f, 12.0f};
    float m_walkSpeed = 0.0f;
    CSpyItem* m_coin = nullptr;
    std::vector<CSpyItem*> m_figures;
};

