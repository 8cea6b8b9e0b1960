#pragma once

// The video-tape room: a shelf of tapes with generated labels and recording dates, one of which holds
// the scene the player looks for; a recorder with a door flap, a clock and buttons; a screen and a
// photo printer. The player tries tapes in the recorder until the screen shows the sought date
// (12 July 2009, 6 o'clock), sets the clock's minutes to 24..26, plays the scene, which then replays
// by itself to its best view, zooms through the close-ups and prints the photo.
//
// room.ini [TapeSettings]: TapeCount, SlotCount, MonthsLetter, MonthsNames, TimePrefix, TapesH,
// TimeStamp, NameTemplate, TapesPrefix, TapeInsertRect, TapesFont, TapesFontSize, PickTapeTextDelta,
// TimeStampFont, TimeStampFontFontSize, TimeStampPos, TapeCodePos, FrameCount, FrameBest,
// TapesHGroups, TapesHG1.. (lists split at commas and spaces; text ids are room texts). Every value
// is read once, at the room's load, through the typed reader (cRoomValues), which tells a value the
// room cannot use in one line naming the section and the key. Without the section (said once) the
// room plays on its own texts, items and fonts as its pictures place them, the counts on their
// defaults.
//
// Bad data stays neutral: a count of tapes, slots, frames or groups outside what the room's items
// show keeps its default (a tape for each slot, a slot for each slot item, a frame for each frame
// item, a group for each "TapesHG" + n); month or time lists that are not 12, 12 and 2 texts play on
// the room's own, and where those name no texts either the room cannot be played (no tapes, no
// move, no win, no Solve; Back leaves it); a label or stamp format that does not take its arguments
// gives the values joined by blanks (logged once per text); a font that names nothing is not drawn;
// a missing cursor picture keeps the tape in its slot (logged once); a missing photo or cover
// completes the room at once when printing starts.
//
// Block after the base record (little-endian): the slots (home tape, sliding, x, y, angle, target y,
// has tape, current tape), the tapes (name, stamp, number, month, day, year, evening), the groups
// (moving, slot count, slot numbers), the deck and play fields, the two faders. The block is read
// whole and checked before anything is applied.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cItemFader.h"

class aFont;
class aImage;
class aSound;
class CSpyItem;
class cRoomValues;

class CVideoPuzzle : public CRoomBase {
public:
    struct SSlot {
        int32_t homeTape = 0;
        int32_t sliding = 0;
        aVector2 position{0.0f, 0.0f};
        const aImage* image = nullptr;
        float angle = 0.0f;
        float targetY = 0.0f;
        bool hasTape = false;
        int32_t currentTape = 0;
    };
    struct STape {
        std::u16string name;
        std::u16string stamp;
        int32_t number = 0;
        int32_t month = 0;
        int32_t day = 1;
        int32_t year = 2001;
        bool evening = false;
    };
    struct TapeGroup {
        bool moving = false;
        std::vector<int32_t> slots;
    };

    // Deck (door) states, tape states and stages.
    enum DeckState : int32_t { DeckInserted = 0, DeckOpen = 1, DeckTapeIn = 2, DeckClosed = 3, DeckIdle = 4,
                               DeckOpening = 5, DeckHalfOpen = 6, DeckClosing = 7, DeckEject = 8, DeckTakenOut = 9 };
    enum TapeState : int32_t { TapeInserted = 0, TapeComingOut = 1, TapeOut = 2, TapeIn = 3, TapeGoingIn = 4,
                               TapeNone = 5, TapeSwapped = 6 };

    CVideoPuzzle();
    ~CVideoPuzzle() override;

    static const char* GetClassStaticName() { return "VideoPuzzle"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    int32_t FrameMove(float dt, bool frozen) override;
    void RenderCursorItem() override;
    void SetPos(const aVector2& pos, const aRect* view = nullptr) override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override;
    void OnClickWithCursorItem(float dt) override;
    void OnClick(float dt) override;
    void RenderItems() override;

    void GenerateTapes();
    // False where the settings give no month or time texts: nothing to play.
    bool IsPlayable() const { return m_playable; }
    const std::u16string* GetTapeName(int32_t tape) const;
    SSlot* FindSlot(int32_t homeTape) const;
    bool StepDigit(CSpyItem* up, CSpyItem* down, int32_t& digit, int32_t max);
    void ArrangeGroups();
    void UpdateSlidingTapes(float dt);
    void ShowFrame();
    void ClearScreen();
    void CompletePuzzle();

    // ---- views for tests and tools
    const std::vector<std::shared_ptr<SSlot>>& GetSlots() const { return m_slots; }
    const std::vector<std::shared_ptr<STape>>& GetTapes() const { return m_tapes; }
    const std::vector<TapeGroup>& GetGroups() const { return m_groups; }
    const STape* GetTape(int32_t number) const;
    bool IsTapeViewed() const { return m_tapeViewed; }
    int32_t GetHeldTape() const { return m_heldTape; }
    float GetHeldAngle() const { return m_heldAngle; }
    int32_t GetInsertedTape() const { return m_insertedTape; }
    bool IsGoodTapeIn() const { return m_goodTapeIn; }
    const std::array<int32_t, 4>& GetDigits() const { return m_digits; }
    int32_t GetDeckState() const { return m_deckState; }
    int32_t GetTapeState() const { return m_tapeState; }
    int32_t GetStage() const { return m_stage; }
    float GetDoor() const { return m_door; }
    bool IsPlaying() const { return m_playing; }
    int32_t GetFrameCounter() const { return m_frameCounter; }
    int32_t GetFrameTarget() const { return m_frameTarget; }
    int32_t GetBestFrame() const { return m_bestFrame; }
    int32_t GetFrameIndex() const { return m_frameIndex; }
    CSpyItem* GetFrameItem() const { return m_frameItem; }
    int32_t GetZoomIndex() const { return m_zoomIndex; }
    bool IsWaitingForMessage() const { return m_waitForMessage; }
    int32_t GetPlayCount() const { return m_playCount; }
    bool IsDigitEntry() const { return m_digitEntry; }
    float GetPrintProgress() const { return m_printProgress; }
    bool IsComplete() const { return m_complete; }
    int32_t GetStampTape() const { return m_stampTape; }
    int32_t GetHintIndex() const { return m_hintIndex; }
    const std::vector<CSpyItem*>& GetFrames() const { return m_frames; }
    const aRect& GetInsertRect() const { return m_insertRect; }
    const cItemFader& GetFadeIn() const { return m_fadeIn; }
    const cItemFader& GetFadeOut() const { return m_fadeOut; }
    const aFont* GetTapesFont() const { return m_tapesFontPtr; }
    const aFont* GetTimeStampFont() const { return m_timeStampFontPtr; }

private:
    void LookUpItems();
    // Every value of [TapeSettings], read once at load.
    void ReadSettings(cRoomValues& values);
    void SetRoomTask(const char* text);
    bool MessageShown() const;
    void HideSolveButton();
    SSlot* SlotUnderMouse(bool wantTape) const;
    bool HeldCursorItem(float angle, CSpyItem*& item);
    void RenderShelfTapes();
    void RenderDigits(const std::array<int32_t, 4>& digits);
    void RenderDigit(CSpyItem* item, int32_t digit, uint32_t colour);
    void RenderPrint();
    bool IsSoughtTape(int32_t tape) const;
    uint32_t RoomAlphaByte() const;
    static void Play(aSound* sound);

    std::vector<std::shared_ptr<SSlot>> m_slots;
    std::vector<std::shared_ptr<STape>> m_tapes;
    std::vector<TapeGroup> m_groups;
    bool m_tapeViewed = false;
    int32_t m_heldTape = 0;
    float m_heldAngle = 0.0f;
    int32_t m_insertedTape = 0;
    bool m_goodTapeIn = false;
    std::array<int32_t, 4> m_digits{};
    cItemFader m_fadeIn;
    cItemFader m_fadeOut;
    int32_t m_deckState = DeckIdle;
    int32_t m_tapeState = TapeNone;
    int32_t m_stage = 0;
    float m_door = 1.0f;
    float m_tapeSpeed = 0.0f;
    bool m_playing = false;
    float m_frameTimer = 0.0f;
    float m_frameInterval = 0.5f;
    int32_t m_frameCounter = 0;
    int32_t m_frameTarget = 0;
    int32_t m_bestFrame = 0;
    int32_t m_frameIndex = -1;
    CSpyItem* m_frameItem = nullptr;
    bool m_reserved = false;
    int32_t m_zoomIndex = 10;
    bool m_taskAfterMessage = false;
    bool m_replayPending = false;
    bool m_waitForMessage = false;
    int32_t m_playCount = 0;
    bool m_digitEntry = false;
    float m_printProgress = 0.0f;
    bool m_complete = false;
    int32_t m_stampTape = 0;
    int32_t m_hintIndex = 1;
    std::vector<CSpyItem*> m_frames;
    // The settings, read once at load.
    bool m_playable = true;
    std::string m_slotPrefix;
    int32_t m_slotCount = 0;
    int32_t m_tapeCount = 0;
    int32_t m_frameCount = 0;
    int32_t m_bestFrameSetting = 0;
    std::vector<std::string> m_monthsLetter;
    std::vector<std::string> m_monthsNames;
    std::vector<std::string> m_timePrefix;
    std::vector<int32_t> m_lying;
    std::vector<std::vector<int32_t>> m_groupSlots;
    std::u16string m_stampFormat;
    std::u16string m_nameFormat;
    aRect m_insertRectSetting;
    std::string m_tapesFont;
    std::string m_timeStampFont;
    float m_tapesFontSize = 0.0f;
    float m_timeStampFontSize = 0.0f;
    aVector2 m_labelOffset{0.0f, 0.0f};
    aVector2 m_timeStampPos{0.0f, 0.0f};
    aVector2 m_tapeCodePos{0.0f, 0.0f};
    aRect m_insertRect;
    std::array<aSound*, 8> m_soundsOfRoom{};

    // The room position the slots and the insert rectangle hold (they follow its changes).
    aVector2 m_slotOrigin{0.0f, 0.0f};
    // Looked up once per Reset.
    const aFont* m_tapesFontPtr = nullptr;
    const aFont* m_timeStampFontPtr = nullptr;
    const aImage* m_photoImage = nullptr;
    const aImage* m_coverImage = nullptr;
    std::array<const aImage*, 10> m_digitImages{};
    // Items looked up once after loading (each may be missing).
    CSpyItem* m_tapeCH = nullptr;
    CSpyItem* m_tapeCV = nullptr;
    CSpyItem* m_videoTape = nullptr;
    CSpyItem* m_doorClose = nullptr;
    CSpyItem* m_doorInsert = nullptr;
    CSpyItem* m_curTape = nullptr;
    CSpyItem* m_tapeInsert = nullptr;
    CSpyItem* m_light = nullptr;
    CSpyItem* m_streaks = nullptr;
    CSpyItem* m_eject = nullptr;
    CSpyItem* m_play = nullptr;
    CSpyItem* m_stop = nullptr;
    CSpyItem* m_zoom = nullptr;
    CSpyItem* m_print = nullptr;
    std::array<CSpyItem*, 4> m_digitControls{};
    std::array<CSpyItem*, 4> m_digitItems{};
    CSpyItem* m_videoBack = nullptr;
    CSpyItem* m_tree = nullptr;
    CSpyItem* m_photo = nullptr;
    CSpyItem* m_cover = nullptr;
    CSpyItem* m_completeItem = nullptr;
    bool m_cursorMissLogged = false;
    // The screen's date with the minutes (kept so that drawing allocates nothing).
    std::u16string m_dateText;
};
