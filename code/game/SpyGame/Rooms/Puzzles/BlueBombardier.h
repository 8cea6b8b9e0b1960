#pragma once

// The pond pairs game: a grid of leaves, a chip under each (ordinary chips in pairs, a farmer and a
// duck). After a countdown the player turns leaves two at a time: equal chips vanish, different ones
// turn back, the farmer with the duck rescues a duck that flies into the row "DUCK1" .. "DUCK5" before
// a new board is dealt. A snake strikes a random leaf every few seconds; the duck under it loses the
// board, and the third lost board resets the game. Five rescued ducks win ("PUZZLE_WIN").
//
// room_ext.ini:
//   [MAIN]  Chips = type names; Farmer, Duck = the two special types
//   [MAP]   Width, Height (cells, 1 to 100); Empty = column, row, ... (from 1) of cells without a leaf
//   [RENDER] StartX, StartY, OffsetX, OffsetY   [ANIMCHIP] Delta = turn speed
//   [SNAKE] Pause (seconds, 1 to 3600)   [STARTFLASH] SpeedAlpha, SpeedZoom, Delay
//   [DEATHDUCKFLASH] Speed, Delay, Pause   (speeds above 0 up to 100 a second, delays and pauses
//   above 0 up to 60 seconds)   [<type>] Count = chips of the type (0 to 10000)
//   A number outside its range keeps its default (logged). A section left out is logged once and
//   plays on its keys' defaults (without [MAP] the grid is the one the chips fill, without a type's
//   section the farmer and the duck are one chip each and another type is left out, without
//   [RENDER] the grid stands in the picture's corner, its pads side by side, without [STARTFLASH]
//   the start sign holds 0.5 seconds); without [MAIN] the room cannot be played
//   (logged once): no board is dealt and Solve does nothing.
// Items: "CHIP" (the leaf) and one face per type, cloned per chip as "CHIP_<n>" and "<type>_<n>";
// "SNAKE" (a layered animation), "FEATH", "DUCK", "DUCK1".."DUCK5", "BOARDSLEFT1".."3", "#N_3", "#N_2",
// "#N_1", "#N_START", "SPEACH_FARMER_L/_R", "SPEACH_DUCK_L/_R", "MSG_DUCK_DEATH", "MSG_DUCK_SAVE",
// "MSG_GAMERESET", "MSG_WINNER_LIGHT", "MSG_WINNER_DARK", "PUZZLE_WIN".
//
// Block after the base record: the chips (count, then name and record each), cells, cell order, the
// reveal flags and list, the game's counters and flags, the pending pair, the rescue and death timers,
// then the snake, the snake pause, the countdown, the flying duck and the game-reset fade.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "geom/a_curve.h"

class aSound;
class CSpyItem;
class CSpyItemManager;

class CBlueBombardier : public CRoomBase {
public:
    // Item lookups of a loaded block: the room's own item of the name, else null (and `miss` set
    // when a name was given).
    struct RefReader;

    // One leaf over its face.
    struct SChip {
        std::string type;
        CSpyItem* leaf = nullptr;
        CSpyItem* face = nullptr;
        CSpyItem* shown = nullptr;
        CSpyItem* rightBubble = nullptr;
        CSpyItem* leftBubble = nullptr;
        CSpyItem* shownBubble = nullptr;
        bool turning = false;
        bool busy = false;
        bool removed = false;
        bool selected = false;
        float x = 0.0f;
        float y = 0.0f;
        float zoomX = 0.0f;
        float zoomY = 0.0f;
        float speed = 0.0f;
        float turnTimer = 0.0f;
        aSound* endSound = nullptr;
        // The room's scale: relative zooms and sizes are taken against it.
        const aVector2* scale = nullptr;

        void Place(float px, float py);
        void Turn(float delta, const std::string& speech, CSpyItemManager* items, aSound* sound);
        void Update(float dt);
        void Remove();
        std::pair<float, float> GetRelativeZoom() const;
        void SetRelativeZoom(float zx, float zy);
        void Save(aPayloadWriter& out) const;
        // Reads into this record; the caller checks the items.
        void Load(aPayloadReader& in, const RefReader& refs);
    };
    using ChipMap = std::map<std::string, SChip>;

    class CSnake {
    public:
        void Init(CSpyItemManager& items, aSound* sound);
        bool TickPause(float dt, float pause);
        void ChooseTarget(ChipMap& chips, const std::string& farmerType);
        bool Update(float dt, float delta, const std::string& duckType, bool& duckEaten);
        // Stops an attack at once (a new board): the snake hidden, no target, the timer 0.
        void Stop();
        void Save(aPayloadWriter& out) const;
        void Load(aPayloadReader& in, const RefReader& refs);

        CSpyItem* snake = nullptr;
        CSpyItem* feathers = nullptr;
        SChip* target = nullptr;
        std::string targetName;
        bool attacking = false;
        bool withdrawing = false;
        bool sinking = false;
        float timer = 0.0f;
        aSound* attackSound = nullptr;
        // The chips the snake may choose from, kept so that a choice allocates nothing.
        std::vector<SChip*> choosable;

    private:
        bool AnimPlaying() const;
        void SetReverse(bool reverse);
    };

    class CStartFlash {
    public:
        void Init(CSpyItemManager& items, aSound* counter, aSound* start);
        void Begin();
        void Update(float dt);
        void Save(aPayloadWriter& out) const;
        void Load(aPayloadReader& in, const RefReader& refs);

        CSpyItemManager* items = nullptr;
        CSpyItem* current = nullptr;
        bool active = false;
        bool running = false;
        bool final = false;
        bool holding = false;
        float timer = 0.0f;
        float delay = 0.0f;
        float zoomX = 0.0f;
        float zoomY = 0.0f;
        float alpha = 0.0f;
        int32_t number = -1;
        float alphaSpeed = 0.0f;
        float zoomSpeed = 0.0f;
        aSound* counterSound = nullptr;
        aSound* startSound = nullptr;
        // "#N_START", "#N_1", "#N_2", "#N_3" by number, found when the countdown starts.
        std::array<CSpyItem*, 4> signs{};

    private:
        void ShowCurrent();
    };

    class CSaveDuckFlash {
    public:
        void Start(CSpyItemManager& items, float roomX, float roomY, float targetX, float targetY);
        void Update(float dt);
        void Save(aPayloadWriter& out) const;
        void Load(aPayloadReader& in, const RefReader& refs);

        CSpyItem* duck = nullptr;
        aCurve path;
        bool active = false;
        bool fadingIn = false;
        float speed = 600.0f;
        float alpha = 0.0f;
    };

    class CDeathDuckFlash {
    public:
        struct Record {
            CSpyItem* duck = nullptr;
            float alpha = 0.0f;
            bool fading = false;
        };
        CDeathDuckFlash() { ducks.reserve(5); }
        void Start(CSpyItemManager& items, aSound* sound);
        void Update(float dt);
        void Save(aPayloadWriter& out) const;
        void Load(aPayloadReader& in, const RefReader& refs);

        CSpyItem* message = nullptr;
        std::vector<Record> ducks;
        bool active = false;
        bool messageVisible = false;
        float speed = 0.0f;
        float timer = 0.0f;
        float delay = 0.0f;
        float pause = 0.0f;
        float blinkPeriod = 0.0f;
        float messageAlpha = 0.0f;
        int32_t blinkCount = 0;
        bool soundPending = false;
        aSound* sound = nullptr;
    };

    CBlueBombardier();
    ~CBlueBombardier() override;

    static const char* GetClassStaticName() { return "BlueBombardier"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    int32_t FrameMove(float dt, bool frozen) override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override;
    void OnClick(float dt) override;

    // Deals a new board: the cell order shuffled, the chips placed, the snake stopped, no pair.
    void RedealBoard();

    // Read-only views for the tests.
    const std::string& GetFarmerType() const { return m_farmerType; }
    const std::string& GetDuckType() const { return m_duckType; }
    const std::vector<aVector2>& GetEmptyCells() const { return m_emptyCells; }
    int32_t GetCellCount() const { return m_cellCount; }
    float GetTurnDelta() const { return m_turnDelta; }
    const std::map<std::string, int32_t>& GetTypeCounts() const { return m_typeCounts; }
    const ChipMap& GetChips() const { return m_chips; }
    const std::vector<aVector2>& GetCells() const { return m_cells; }
    const std::vector<int32_t>& GetCellOrder() const { return m_cellOrder; }
    bool IsCountdownPending() const { return m_countdownPending; }
    bool IsRevealRequested() const { return m_revealRequested; }
    bool IsRevealShown() const { return m_revealShown; }
    bool IsRevealEnded() const { return m_revealEnded; }
    const std::vector<std::string>& GetRevealList() const { return m_revealList; }
    bool IsWon() const { return m_won; }
    bool IsCountdownRunning() const { return m_countdownRunning; }
    int32_t GetDucksRescued() const { return m_ducksRescued; }
    int32_t GetBoardsLost() const { return m_boardsLost; }
    bool IsSnakeAttacking() const { return m_snakeAttacking; }
    bool IsPairPending() const { return m_pairPending; }
    const std::vector<std::string>& GetSelectedNames() const { return m_selectedNames; }
    bool IsRescueRunning() const { return m_rescueRunning; }
    bool IsDuckEaten() const { return m_duckEaten; }
    bool IsDeathMessageShown() const { return m_deathMessageShown; }
    float GetSnakePause() const { return m_snakePause; }
    const CSnake& GetSnake() const { return m_snake; }
    const CStartFlash& GetCountdown() const { return m_countdown; }
    const CSaveDuckFlash& GetFlyingDuck() const { return m_flyingDuck; }
    const CDeathDuckFlash& GetResetFade() const { return m_resetFade; }

    // The chip on cell `cell` (an index of GetCells), or null for a bare cell.
    const SChip* ChipOnCell(int32_t cell) const;

protected:
    enum Sound : uint8_t {
        TURN_ON,
        TURN_OFF,
        PAIR_DISAPPEAR,
        EATEN,
        DUCK_QUAKS,
        DUCK_SAVED,
        DUCK_EATEN,
        COMPLETED,
        COUNTER,
        START,
        SAVED_MESSAGE,
        GAME_RESET,
        SOUND_TOTAL
    };
    enum Item : uint8_t {
        I_FEATH,
        I_DUCK1,
        I_DUCK5 = I_DUCK1 + 4,
        I_LEFT1,
        I_LEFT3 = I_LEFT1 + 2,
        I_DEATH,
        I_SAVE,
        I_WIN_LIGHT,
        I_WIN_DARK,
        I_PUZZLE_WIN,
        ITEM_TOTAL
    };
    static void Play(aSound* sound);
    static void Show(CSpyItem* item, bool visible);
    void StartCountdown();
    void PlayStep(float dt);
    void JudgePair();
    void RescueStep(float dt);
    void DeathStep(float dt);
    void Win();
    void ReadSettings();
    // [RENDER], read once with the pads' size (the chip's leaf) known: at the first Reset.
    void ReadGridPlacement();

    std::string m_farmerType;
    std::string m_duckType;
    std::vector<aVector2> m_emptyCells;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_cellCount = 0;
    int32_t m_startX = 0;
    int32_t m_startY = 0;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
    bool m_gridPlaced = false;  // [RENDER] read
    float m_turnDelta = 0.0f;
    float m_cellWidth = 0.0f;
    float m_cellHeight = 0.0f;
    std::map<std::string, int32_t> m_typeCounts;
    ChipMap m_chips;
    std::vector<aVector2> m_cells;
    std::vector<int32_t> m_cellOrder;
    bool m_countdownPending = false;
    bool m_revealRequested = false;
    bool m_revealShown = false;
    bool m_revealEnded = false;
    std::vector<std::string> m_revealList;
    bool m_won = false;
    bool m_winnerBlink = false;
    float m_phaseTimer = 0.0f;
    bool m_countdownRunning = false;
    int32_t m_ducksRescued = 0;
    int32_t m_boardsLost = 0;
    bool m_chipTurning = false;
    bool m_snakeAttacking = false;
    bool m_pairPending = false;
    std::vector<std::string> m_selectedNames;
    std::vector<std::string> m_selectedTypes;
    float m_pairTimer = 0.0f;
    bool m_rescueRunning = false;
    bool m_rescueMessageShown = false;
    bool m_rescueMessageVisible = false;
    float m_rescueBlinkTimer = 0.0f;
    float m_rescueTimer = 0.0f;
    bool m_duckEaten = false;
    bool m_deathMessageShown = false;
    float m_deathTimer = 0.0f;
    CSnake m_snake;
    float m_snakePause = 0.0f;
    CStartFlash m_countdown;
    CSaveDuckFlash m_flyingDuck;
    CDeathDuckFlash m_resetFade;
    std::array<aSound*, SOUND_TOTAL> m_soundPtrs{};

    // Looked up once after loading (null when missing, logged then).
    bool m_inited = false;
    // The settings name the chips ([MAIN]); without them the room cannot be played.
    bool m_hasChips = true;
    std::array<CSpyItem*, ITEM_TOTAL> m_named{};
    CSpyItem* m_chipTemplate = nullptr;
};
