#pragma once

// The laboratory: up to three conveyor shelves carry labelled, coloured bottles in endless loops.
// The player takes the pipette, fills it at the dish "PETRA" and empties it into the glass; the
// centrifuge display ("#H_CENTRIFUGA_TEXT") then names a sample (a bottle's label "-" number) and how
// many drops it wants (1 to 4). The player picks that bottle off its moving shelf, tilts it over the
// glass ("BottleDropZone") and pours drop by drop. Each completed sample fills the progress bar
// ("CENTRIFUGA_PROGRESS") and speeds the conveyor up; wrong drops and over-pouring add samples. The
// first stage ends with "FINISH_STAGE1"; the second starts when "START_STAGE2" is shown from outside
// and ends with "FINISH_STAGE2". With an item "INV3_ENABLE" the room ends after one stage
// ("FINISH_PUZZLE_INV3").
//
// Settings ("room.ini"): [Settings] GenNumberMin, GenNumberMax, BottleView, BottleDropZone,
// PipDropZone, BottleAngle, BottleDropOffset, LeftInflate, TotalCombo, TotalCombo2Part, StringID1,
// StringID2; [SHELF1] to [SHELF3] Bottles, Rect, Move, Speed, Item; [NAME1], [NAME2] Pos, PosRotate,
// RotateAngle, FontSize, Font (and String in NAME1); [ColorSet] Count, 0, 1, ... (hexadecimal ARGB).
// Every value is read once, at the room's load, through the typed reader (cRoomValues), which tells
// a value the room cannot use in one line naming the section and the key.
// A missing section is said once; the room then plays on the laboratory's own values for it (its
// texts, its glass, the labels as its picture draws them, four colours), and so does a key missing
// from a section that is there (one line naming section and key). The shelves are a list: a
// laboratory may have fewer than three, and only one with none of them plays on its own three; a
// shelf left out before the last one listed is said once and stays empty.
// Settings that cannot make a conveyor (fewer than two colours or bottles, fewer sample numbers than
// bottles) are logged and the room builds no shelves: only Solve ends it. Numbers the room cannot
// play with keep a default with the reader's line: a shelf "Speed" that is no number or outside
// (0, 2000] the belt's 30; a shelf's "Bottles" outside [0, kMaxShelfBottles] one bottle of each
// colour; "BottleView" outside [1, kMaxShelfBottles] the shortest shelf's bottles; "TotalCombo" and
// "TotalCombo2Part" outside [0, 1000] none; a colour "Count" that is no count from 2 up to the
// colours the section names in a row from "0" (and that the room holds bottle templates for) those
// colours. Texts, fonts and the belts' items that name nothing keep the laboratory's own where it
// has them, else the room plays without them.
//
// Placement: the rectangles of the settings are kept as read; the screen rectangles (glass, pipette
// zone, shelves, shelf area) are those moved by the room's truncated position, derived again at every
// SetPos and every re-read.
//
// Block after the base record (little-endian): pipette filled, sample placed, holding, pour (bytes);
// drops (count; per drop speed, path size and the path's own record, text); shelves (count; per shelf
// loop length, base, target and current speed, forward, screen rectangle in 16 bits, bottles (count,
// each bottle record), strip scroller, shelf number); the held bottle (no item unless one is held);
// sample text; drops needed, falling, landed; sample total, samples done, progress target, progress;
// finished, first landing done; stage, sample colour, held bottle's shelf; variant, conveyor on; the
// room belt; the conveyor loop's sound state. A bottle record: label, number (UTF-16, closed by a 16-bit zero), position,
// colour index, item reference, x, y.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cItemFader.h"
#include "geom/a_curve.h"

class aFont;
class aImage;
class aSound;
class cRoomValues;

class CBloodTyping : public CRoomBase {
public:
    class CBottles {
    public:
        struct SBottle {
            std::u16string label;
            std::u16string number;
            float position = 0.0f;
            int32_t colorIndex = 0;
            CSpyItem* item = nullptr;
            float x = 0.0f;
            float y = 0.0f;

            std::u16string Text() const { return label + u"-" + number; }
            // Moves the bottle by delta along a loop of that length (forward adds) and places its item
            // on the shelf rectangle.
            void Move(float delta, float loopLength, bool forward, const aRect& rect, int32_t leftInflate);
        };

        struct SShelf {
            float loopLength = 0.0f;
            float baseSpeed = 0.0f;
            float targetSpeed = 0.0f;
            float speed = 0.0f;
            bool forward = false;
            aRect rect;          // on screen
            aRect settingsRect;  // as read (not saved)
            std::vector<SBottle> bottles;
            cItemScroller strip;
            int32_t number = 0;

            // Eases the speed, scrolls the belt, moves the bottles (and the held one when given).
            void Update(float dt, int32_t leftInflate, SBottle* held);
            // A visible bottle of the shelf overlaps the rectangle.
            bool IsOccupied(const aRect& r) const;
        };
    };

    class CDropWater {
    public:
        struct StructDrop {
            aCurve path;
            std::u16string text;
            float speed = 1.0f;
        };
    };

    struct LabelSettings {
        aVector2 pos{0.0f, 0.0f};
        aVector2 posRotate{0.0f, 0.0f};
        float rotateAngle = 0.0f;
        float fontSize = 0.0f;
        std::string fontName;
        aFont* font = nullptr;
    };

    using SBottle = CBottles::SBottle;
    using SShelf = CBottles::SShelf;
    using StructDrop = CDropWater::StructDrop;

    static constexpr uint32_t kRed = 0xFFFF0000u;
    // The most bottles one shelf takes.
    static constexpr int32_t kMaxShelfBottles = 100;
    static constexpr uint32_t kPipetteDropColor = 0xFF9D52B4u;

    CBloodTyping();
    ~CBloodTyping() override;

    static const char* GetClassStaticName() { return "BloodTyping"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    int32_t FrameMove(float dt, bool frozen) override;
    void StopSounds() override;
    void SetPos(const aVector2& pos, const aRect* view = nullptr) override;
    void SetCursorItem(CSpyItem* item, CSpyItem* cursorImage, std::shared_ptr<aVector2> hotspot) override;
    void OnClick(float dt) override;
    void OnClickWithCursorItem(float dt) override;
    // The pipette in the hand back into its holder, full or empty as it is; a held bottle back to
    // its shelf; other items as the base puts them back.
    bool ReturnCursorItem() override;
    void RenderItems() override;
    void RenderCursorItem() override;
    bool IsHintAvailable() override;
    void ShowHint() override;
    void Solve() override;

    // ---- shelves and bottles
    void CreateShelves(int32_t count);
    void DealShelves();
    void SetShelvesSpeedOffset(float v);
    void SetShelvesSpeed(float v);
    void ReloadShelfSpeeds();
    SBottle* FindBottle(const CSpyItem* item);
    bool TakeBottle(const CSpyItem* item);
    void ReturnHeldBottle();
    // The pipette on the mouse shown in its holder again, with its filling when it was full.
    void PutPipetteInHolder();
    void DrawBottleLabels(const SBottle& bottle, bool tilted) const;
    std::u16string PickRandomBottle(const SShelf& shelf);

    // ---- samples and drops
    void PickNewSample();
    void AddDrop(const aVector2& from, const aVector2& to, const std::u16string& text);
    void UpdateDrops(float dt);
    void OnDropLanded(const std::u16string& text);
    void OnCorrectDrop();
    void UpdateProgress();
    void DrawDrops() const;

    // ---- what tests read
    const std::vector<std::shared_ptr<SShelf>>& GetShelves() const { return m_shelves; }
    const SBottle& GetHeldBottle() const { return m_held; }
    bool IsHolding() const { return m_holding; }
    bool IsPouring() const { return m_pour; }
    int32_t GetHeldShelf() const { return m_heldShelf; }
    const aRect& GetShelfArea() const { return m_shelfArea; }
    const aRect& GetBottleDropZone() const { return m_bottleDropZone; }
    const aRect& GetPipDropZone() const { return m_pipDropZone; }
    const std::map<int32_t, uint32_t>& GetColors() const { return m_colors; }
    const std::vector<std::shared_ptr<StructDrop>>& GetDrops() const { return m_drops; }
    const std::u16string& GetSampleText() const { return m_sampleText; }
    int32_t GetDropsNeeded() const { return m_dropsNeeded; }
    int32_t GetDropsFalling() const { return m_dropsFalling; }
    int32_t GetDropsLanded() const { return m_dropsLanded; }
    float GetSampleTotal() const { return m_sampleTotal; }
    float GetSamplesDone() const { return m_samplesDone; }
    float GetProgressTarget() const { return m_progressTarget; }
    float GetProgress() const { return m_progress; }
    float GetBarHeight() const { return m_barHeight; }
    bool IsPipetteFilled() const { return m_pipetteFilled; }
    bool IsSamplePlaced() const { return m_samplePlaced; }
    bool IsFinished() const { return m_finished; }
    bool IsFirstLandingDone() const { return m_firstLandingDone; }
    int32_t GetStage() const { return m_stage; }
    int32_t GetSampleColor() const { return m_sampleColor; }
    bool IsVariant() const { return m_variant; }
    bool IsConveyorOn() const { return m_conveyorOn; }
    bool HasShelves() const { return !m_shelves.empty(); }
    const cItemScroller& GetRoomBelt() const { return m_belt; }
    int32_t GetLeftInflate() const { return m_leftInflate; }
    float GetBottleAngle() const { return m_bottleAngle; }
    const LabelSettings& GetLabel(int k) const { return k == 0 ? m_name1 : m_name2; }
    aSound* GetLoopSound() const { return m_conveyorSound; }

private:
    // A shelf as the settings give it, read once at load: no bottles where its section is left out.
    struct ShelfSettings {
        bool there = false;
        int32_t bottles = 0;
        aRect rect;
        bool forward = false;
        float speed = 0.0f;
        CSpyItem* owner = nullptr;
    };

    // Every value of the settings, read once at load.
    void ReadSettings(cRoomValues& values);
    // The colours of [ColorSet].
    void ReadColors(cRoomValues& values);
    // The shelves are a list of up to three, "SHELF1" to "SHELF3": a laboratory may have fewer, the last
    // ones left out; a shelf left out before one that is there stays empty, said once; a shelf that is
    // there takes that shelf's own value for a key it lacks. With none of them at all, each is said
    // missing and added with the laboratory's own shelf, where its picture draws it.
    void ReadShelves(cRoomValues& values);
    void ReadLabel(cRoomValues& values, const char* section, LabelSettings& label, const char* y);
    // The settings make a conveyor (said once where they do not).
    bool SettingsUsable();
    void PlaceRects();
    void ShowDisplay(const char* textId);
    void SetDisplay(const std::u16string& text, uint32_t color);
    void EndRoom();
    void Play(aSound* sound) const;
    bool IsBottleItem(const CSpyItem* item) const;
    bool IsShelfBottle(const CSpyItem* item, int32_t* shelf = nullptr, std::size_t* index = nullptr) const;
    void DrawBottle(const SShelf& shelf, const SBottle& bottle) const;
    void HoldBottle(const SBottle& bottle);
    // The hand empty after its bottle went onto a shelf.
    void ReleaseHeldBottle();
    std::u16string SampleCaption();
    uint32_t ColorOf(int32_t index) const;

    // ---- shelves
    std::vector<std::shared_ptr<SShelf>> m_shelves;
    SBottle m_held;
    bool m_holding = false;
    bool m_pour = false;
    int32_t m_heldShelf = -1;
    aRect m_shelfArea;
    LabelSettings m_name1;
    LabelSettings m_name2;
    std::u16string m_labelText;
    std::map<int32_t, uint32_t> m_colors;
    aRect m_bottleDropZoneSettings;
    aRect m_pipDropZoneSettings;
    aRect m_bottleDropZone;
    aRect m_pipDropZone;
    float m_bottleAngle = 0.0f;
    aVector2 m_bottleDropOffset{0.0f, 0.0f};
    int32_t m_leftInflate = 0;
    cItemScroller m_belt;
    int32_t m_totalBottles = 0;
    std::array<ShelfSettings, 3> m_shelfSettings{};
    int32_t m_genNumberMin = 0;
    int32_t m_genNumberMax = 0;
    float m_bottleView = 1.0f;
    std::array<float, 2> m_stageTotals{};  // the samples of each stage
    bool m_settingsOk = false;
    std::vector<const CSpyItem*> m_bottleItems;  // every clone, sorted

    // ---- samples and drops
    bool m_pipetteFilled = false;
    bool m_samplePlaced = false;
    std::vector<std::shared_ptr<StructDrop>> m_drops;
    std::u16string m_sampleText;
    int32_t m_dropsNeeded = 0;
    int32_t m_dropsFalling = 0;
    int32_t m_dropsLanded = 0;
    float m_sampleTotal = 0.0f;
    float m_samplesDone = 0.0f;
    float m_progressTarget = 0.0f;
    float m_progress = 0.0f;
    bool m_finished = false;
    bool m_firstLandingDone = false;
    int32_t m_stage = 0;
    int32_t m_sampleColor = 0;
    bool m_variant = false;
    bool m_conveyorOn = false;
    float m_barHeight = 0.0f;
    const aImage* m_dropImage = nullptr;
    const aImage* m_progressImage = nullptr;  // the bar's picture, looked up at Reset
    std::u16string m_manyDropsFormat;
    std::u16string m_oneDropFormat;
    std::set<std::u16string> m_badFormatsLogged;

    aSound* m_completedSound = nullptr;
    aSound* m_exchangeSound = nullptr;
    aSound* m_moveSound = nullptr;
    aSound* m_conveyorSound = nullptr;
    aSound* m_correctSound = nullptr;
    aSound* m_lastSound = nullptr;
    aSound* m_wrongSound = nullptr;
    aSound* m_fillSound = nullptr;
    aSound* m_takeSound = nullptr;

    // Looked up once after loading.
    CSpyItem* m_pipette = nullptr;
    CSpyItem* m_pipetteCur = nullptr;
    CSpyItem* m_pipetteCurFull = nullptr;
    CSpyItem* m_pipetteFill = nullptr;
    CSpyItem* m_pipetteHolder = nullptr;
    CSpyItem* m_dish = nullptr;
    CSpyItem* m_display = nullptr;
    CSpyItem* m_progressBar = nullptr;
    CSpyItem* m_sample1 = nullptr;
    CSpyItem* m_sample2 = nullptr;
    CSpyItem* m_sample3 = nullptr;
    CSpyItem* m_chlorine = nullptr;
    CSpyItem* m_startStage2 = nullptr;
    CSpyItem* m_finishStage1 = nullptr;
    CSpyItem* m_finishStage2 = nullptr;
    CSpyItem* m_finishVariant = nullptr;
    CSpyItem* m_glass = nullptr;
    CSpyItem* m_beltOwner = nullptr;
};
