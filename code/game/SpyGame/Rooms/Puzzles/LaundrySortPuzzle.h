#pragma once

// The laundry sort room: the player switches the machine on; round after round it shows a bin
// number and drops a garment that falls through a window of the picture. The player takes the bin
// with that number onto the cursor, holds it under the garment to catch it and puts it back filled.
// A missed garment leaves an error mark and its bin comes up again later; when every bin is filled
// the machine stops and the puzzle is complete.
//
// Settings: "room.ini" [LaundrySortPuzzleSettings]; ItemsCount in 1 .. 100 (without a usable one,
// the laundry pictures the room has), StartItemSpeed and FinalItemSpeed above 0 and at most 20
// (default 1). Block after the base record: set up, won, mark
// allowed; each bin (index, kind, bin item, number point, content point, name, filled) in list
// order; bin on cursor, digits, state, timer, fall speed, reserved, speed growth, target bin,
// falling kind, held kind, bin full, catchable, catch zone; the bin order (count, values); the
// garment point; machine starting and running. A block whose bins are not the room's (index and
// name) or whose values lie outside the room's lists is refused and the room reset.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "geom/a_rect.h"

class aFont;
class aImage;
class aSound;
class CSpyItem;

class CLaundrySortPuzzle : public CRoomBase {
public:
    struct sBin {
        int32_t index = 0;
        int32_t kind = -1;
        CSpyItem* binItem = nullptr;
        float numberX = 0.0f, numberY = 0.0f;
        float contentX = 0.0f, contentY = 0.0f;
        std::string name;
        bool filled = false;
        CSpyItem* plateItem = nullptr;
        // Kept with the bin so that drawing allocates nothing: the name as drawn, the plate's picture.
        std::u16string label;
        const aImage* plateImage = nullptr;
    };
    struct sFadeImage {
        float alpha = 1.0f;
        float target = 0.0f;
        float rate = 0.0f;
        float scale = 0.0f;
        float x = 0.0f, y = 0.0f;
        const aImage* image = nullptr;
    };

    CLaundrySortPuzzle();
    ~CLaundrySortPuzzle() override;

    static const char* GetClassStaticName() { return "LaundrySortPuzzle"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    int32_t FrameMove(float dt, bool frozen) override;
    void RenderCursorItem() override;
    void SetPos(const aVector2& pos, const aRect* view = nullptr) override;
    void Solve() override;
    // Hints stay off in this room.
    bool IsHintAvailable() override { return false; }
    void OnClickWithCursorItem(float dt) override;
    void OnClick(float dt) override;
    void RenderItems() override;
    void StopSounds() override;

    bool SetupPuzzle();
    // The first bin in list order with that index, or null.
    sBin* FindBin(int32_t index) const;
    void AddFadeImage(const aImage* image, float x, float y, float alpha, float target, float rate, float scale);

    // What the tests read.
    bool IsSetUp() const { return m_setUp; }
    bool IsWon() const { return m_won; }
    int32_t GetRoundState() const { return m_roundState; }
    const std::vector<std::shared_ptr<sBin>>& GetBins() const { return m_bins; }
    const std::vector<int32_t>& GetBinOrder() const { return m_binOrder; }
    const std::vector<int32_t>& GetKindQueue() const { return m_kindQueue; }
    const std::list<std::shared_ptr<sFadeImage>>& GetErrorMarks() const { return m_errorMarks; }
    int32_t GetBinOnCursor() const { return m_binOnCursor; }
    int32_t GetTargetBin() const { return m_targetBin; }
    int32_t GetFallingKind() const { return m_fallingKind; }
    int32_t GetHeldKind() const { return m_heldKind; }
    int32_t GetTensDigit() const { return m_tensDigit; }
    int32_t GetUnitsDigit() const { return m_unitsDigit; }
    float GetTimer() const { return m_timer; }
    float GetFallSpeed() const { return m_fallSpeed; }
    float GetSpeedGrowth() const { return m_speedGrowth; }
    aVector2 GetGarment() const { return aVector2{m_garmentX, m_garmentY}; }
    bool IsBinFull() const { return m_binFull; }
    bool IsCatchable() const { return m_catchable; }
    bool IsCatchZone() const { return m_catchZone; }
    bool IsBinCursorDrawn() const { return m_binCursorDrawn; }
    bool IsMachineRunning() const { return m_machineRunning; }
    const aRect& GetClipRect() const { return m_clipRect; }
    const std::vector<const aImage*>& GetItemImages() const { return m_itemImages; }

protected:
    // The round state machine: a new round (state 2) and the fall (state 4).
    void UpdateRound(float dt);
    void DrawFallingPiece();
    // The last bin put back full after every round: the machine stops.
    void Win();
    // The end shared by the win and Solve: digits, switches, completion item, solve switch, sounds.
    void Finish();
    // The bin on the cursor back at its place (shown, the cursor cleared); false without one.
    sBin* PutHeldBinBack();
    void RenderErrorMarks() const;
    void DrawImageCentred(const aImage* image, float x, float y) const;
    void DrawImageAt(const aImage* image, const CSpyItem* at) const;
    void DrawLabel(const std::u16string& label, float x, float y) const;
    void SetLabelFont() const;
    // The width and height of the falling kind's picture (0 for none).
    int32_t FallingWidth() const;
    int32_t FallingHeight() const;
    const aImage* KindImage(int32_t kind) const;
    // The room's picture of that name, or null (no log line when it is missing).
    const aImage* RoomImage(const std::string& name) const;
    void SetupFailed(const std::string& why) const;

    bool m_setUp = false;
    // The room's settings section was found at the load.
    bool m_hasContent = false;
    bool m_won = false;
    bool m_markAllowed = true;
    std::vector<std::shared_ptr<sBin>> m_bins;
    int32_t m_binOnCursor = -1;
    int32_t m_tensDigit = -1;
    int32_t m_unitsDigit = -1;
    int32_t m_roundState = 0;
    float m_timer = 0.0f;
    float m_fallSpeed = 0.0f;
    float m_reserved = 0.0f;
    float m_speedGrowth = 0.0f;
    int32_t m_targetBin = -1;
    int32_t m_fallingKind = -1;
    int32_t m_heldKind = -1;
    bool m_binFull = false;
    bool m_catchable = true;
    bool m_catchZone = false;
    std::vector<int32_t> m_binOrder;
    float m_garmentX = 0.0f;
    float m_garmentY = 0.0f;
    std::list<std::shared_ptr<sFadeImage>> m_errorMarks;
    bool m_machineStarting = false;
    bool m_machineRunning = false;
    std::vector<int32_t> m_kindQueue;
    std::vector<const aImage*> m_numberImages;
    std::vector<const aImage*> m_itemImages;
    std::string m_binPrefix;
    std::string m_binNumberPrefix;
    std::string m_binItemPrefix;
    std::string m_numbersPrefix;
    // Read once at the load: the laundry pictures' prefix, the bins' names, the labels' font.
    std::string m_itemsPrefix;
    std::vector<std::string> m_binNames;
    std::string m_labelFontName;
    int32_t m_itemsCount = 0;
    aFont* m_labelFont = nullptr;
    float m_fontSize = 0.0f;
    const aImage* m_errorImage = nullptr;
    float m_labelOffsetX = 0.0f, m_labelOffsetY = 0.0f;
    float m_contentOffsetX = 0.0f, m_contentOffsetY = 0.0f;
    aRect m_clipRect;
    aRect m_clipSetting;  // as the settings give it, before the room is placed
    bool m_binCursorDrawn = false;
    float m_tensX = 0.0f, m_tensY = 0.0f;
    float m_unitsX = 0.0f, m_unitsY = 0.0f;
    float m_startItemSpeed = 1.0f;
    float m_finalItemSpeed = 1.0f;

    enum Sound : uint8_t { BIN_PUT, BIN_TAKE, CATCH_ERROR, CATCH_SUCCESS, MACHINE_OFF, MACHINE_ON, MACHINE_WORKING,
                           NUMBER_DING, ITEM_DROP, SOUND_TOTAL };
    aSound* m_laundrySounds[SOUND_TOTAL] = {};
    void Play(Sound sound) const;

    // Items and pictures looked up by the set-up, used every frame.
    CSpyItem* m_switch0 = nullptr;
    CSpyItem* m_switch1 = nullptr;
    CSpyItem* m_item0 = nullptr;
    CSpyItem* m_cover = nullptr;
    CSpyItem* m_frontCover = nullptr;
    CSpyItem* m_pickMask = nullptr;
    CSpyItem* m_binCursor = nullptr;
    CSpyItem* m_binCursorBack = nullptr;
    CSpyItem* m_doneItem = nullptr;
    CSpyItem* m_completeItem = nullptr;
    const aImage* m_coverImage = nullptr;
    const aImage* m_frontCoverImage = nullptr;
    // SetPos has moved the stored points onto the screen since the last set-up.
    bool m_pointsPlaced = false;
};
