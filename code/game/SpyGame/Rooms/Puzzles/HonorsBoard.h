#pragma once

// The honours board: 24 names in two columns of letter cards. Some names miss letters, which lie
// shuffled and tilted in the tray ("#N_DIP"); the player carries them one by one to the gaps. A
// letter dropped into a gap of its own letter goes in; one dropped elsewhere on the board falls back
// to the tray; one dropped on the tray stays there; two tray letters change places. A completed name
// runs a stream of particles ("#par_clips") along itself and blinks; an empty tray completes the
// board ("WINPUZZLE"). Hints fly a tray letter into one of its gaps.
//
// Settings from "room_ext.ini": [OPTION] SpeedFall, SpeedHint (pixels per second, 100 by default,
// from 20 to 10000: another value keeps the default, with a line in the log);
// [SECTION_1], [SECTION_2], ... Text: the text ids of the names of one board section. For a text id
// T: the room text T (the first name of a section gets one leading space: a heading, drawn in
// yellow), the optional T + "_M" (the name with "_" at each missing letter) and the cards T + "_" + n,
// cloned from "CARD". Rows 1 to 12 stand at the markers "LINE_" 1, 2, 3, 5, ... 15, rows 13 to 24 at
// the same markers 337 pixels to the right; a row without its marker, and every row after the 24th,
// is not laid out. Without "CARD" or "#N_DIP" the board stays empty and only Solve completes it.
//
// Placement: Reset lays the board out with the room at (0, 0) (the base Reset puts it there), so the
// rows' points are room points; gaps and the board rectangle are screen values that SetPos moves by
// the change of the room's truncated position, the gaps once also half a card lower. A held letter
// hangs above the pointer (the hotspot is half a card left and a card up); let go, it goes into the
// gap of its letter that its picture covers most, the gap taken where its card is drawn.
//
// Block after the base record (little-endian): row count; per row the cards and the placed cards
// (count and item references each), text, masked text and shown text (UTF-16, closed by a 16-bit
// zero), points (point vector); gap lists (count; per list its letter, slot count, slots as x, y,
// width, height in 16 bits and row, position in 32 bits); tray letters (count, item references);
// cursor hotspot, tray point (4 floats); board rectangle (4 x 16 bits); falling letter, fall x, y,
// angle, spin, speed; hint letter, hint x, y, target x, y; hint path (byte size, then the path's own
// block); hint speed, hint row, hint position; solved (byte). The cards' places, angles, letters and
// colours are in their own objects' records.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "geom/a_curve.h"

class aParticleSystem;
class aSound;

class CHonorsBoard : public CRoomBase {
public:
    // An open gap: its hit rectangle (screen pixels) and where it is on the board.
    struct LetterSlot {
        aRect rect;
        int32_t row = 0;
        int32_t position = 0;
    };

    // One name on the board.
    struct NameRow {
        static constexpr uint32_t kPlainColor = 0xFFFFFFFFu;
        static constexpr uint32_t kDoneColor = 0xFF00FF00u;

        NameRow();
        ~NameRow();
        NameRow(NameRow&&) noexcept;
        NameRow& operator=(NameRow&&) noexcept;

        // Puts the card into position i (nothing when i lies outside the name).
        void PutLetter(CSpyItem* card, int32_t i);
        bool IsComplete() const { return shownText == text; }
        // The run along the name from a copy of the prototype (none: the name turns green at once and
        // blinks).
        void StartCompletion(const aParticleSystem* prototype);
        // True when the effect is over (at once when it does not run).
        bool UpdateCompletion(float dt);
        // Every card of the name upright at its place (room position + room scale x point).
        void SnapCards(const aVector2& roomPos, const aVector2& roomScale);
        // No effect: what a row is after it was laid out.
        void ClearEffect();
        void SetCardsColor(uint32_t color);

        std::vector<CSpyItem*> cards;
        std::vector<CSpyItem*> placedCards;
        std::u16string text;
        std::u16string maskedText;
        std::u16string shownText;
        std::vector<aVector2> points;
        std::unique_ptr<aParticleSystem> particles;
        aCurve path;
        bool animating = false;
        bool particlePhase = false;
        uint32_t plainColor = kPlainColor;
        uint32_t doneColor = kDoneColor;
        uint32_t currentColor = kPlainColor;
        float blinkTimer = 0.0f;
        int32_t blinkCount = 0;
    };

    static constexpr int kLaidOutRows = 24;
    static constexpr float kSecondColumn = 337.0f;
    static constexpr float kCompletionSpeed = 300.0f;
    static constexpr float kBlinkStep = 0.4f;

    CHonorsBoard();
    ~CHonorsBoard() override;

    static const char* GetClassStaticName() { return "HonorsBoard"; }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    const char* GetClassName() const override { return GetClassStaticName(); }
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void SetPos(const aVector2& pos, const aRect* view = nullptr) override;
    int32_t FrameMove(float dt, bool frozen) override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override;
    void OnClickWithCursorItem(float dt) override;
    void OnClick(float dt) override;
    void RenderItems() override;

    // ---- what tests read
    const std::vector<NameRow>& GetRows() const { return m_rows; }
    const std::map<std::u16string, std::vector<LetterSlot>>& GetSlots() const { return m_slots; }
    const std::vector<CSpyItem*>& GetTrayLetters() const { return m_trayLetters; }
    aVector2 GetCursorHotspotValue() const { return m_hotspot; }
    aVector2 GetTrayPoint() const { return m_trayPoint; }
    const aRect& GetBoardRect() const { return m_boardRect; }
    CSpyItem* GetFallingLetter() const { return m_fallingLetter; }
    aVector2 GetFallPos() const { return m_fallPos; }
    float GetFallAngle() const { return m_fallAngle; }
    float GetFallSpin() const { return m_fallSpin; }
    float GetFallSpeed() const { return m_fallSpeed; }
    CSpyItem* GetHintLetter() const { return m_hintLetter; }
    aVector2 GetHintPos() const { return m_hintPos; }
    aVector2 GetHintTarget() const { return m_hintTarget; }
    const aCurve& GetHintPath() const { return m_hintPath; }
    float GetHintSpeed() const { return m_hintSpeed; }
    int32_t GetHintRow() const { return m_hintRow; }
    int32_t GetHintPosition() const { return m_hintPosition; }
    bool IsSolved() const { return m_solved; }
    bool IsInert() const { return m_inert; }

private:
    void BuildRowCards(NameRow& row, const std::string& prefix);
    void PlaceRow(int32_t k, float x, float y);
    void LayOutTray();
    // The tray letters in their order along the tray, each tilted afresh.
    void SpreadTray();
    void CompleteBoard();
    // A name that a letter completed starts its effect.
    void CheckRowCompleted(int32_t row);
    void StopFall(CSpyItem* letter);
    void HoldLetter(CSpyItem* letter);
    void LandHint();
    bool IsTrayLetter(const CSpyItem* item) const;
    bool IsCard(const CSpyItem* item) const;
    // Where a letter put into the gap stands (the gap as SetPos left it).
    aVector2 GapLetterPos(const LetterSlot& slot) const;
    // How far SetPos puts the gaps' hit rectangles below their cards: half a card.
    int32_t HalfCardLower() const;
    // The gap of the list that the held letter, drawn at the pointer and the cursor hotspot, covers
    // most (the gap as drawn: its card's place, half a card above its hit rectangle); the list's end
    // when it covers none.
    std::vector<LetterSlot>::iterator CoveredGap(std::vector<LetterSlot>& slots, const CSpyItem& held) const;

    // ---- fields, in the order of the room's description
    std::vector<NameRow> m_rows;
    std::map<std::u16string, std::vector<LetterSlot>> m_slots;
    std::vector<CSpyItem*> m_trayLetters;
    aVector2 m_hotspot{0.0f, 0.0f};
    aVector2 m_trayPoint{0.0f, 0.0f};
    aRect m_boardRect{82, 178, 682, 540};
    CSpyItem* m_fallingLetter = nullptr;
    aVector2 m_fallPos{0.0f, 0.0f};
    float m_fallAngle = 0.0f;
    float m_fallSpin = 0.0f;
    float m_fallSpeed = 100.0f;
    CSpyItem* m_hintLetter = nullptr;
    aVector2 m_hintPos{0.0f, 0.0f};
    aVector2 m_hintTarget{0.0f, 0.0f};
    aCurve m_hintPath;
    float m_hintSpeed = 100.0f;
    int32_t m_hintRow = 0;
    int32_t m_hintPosition = 0;
    bool m_solved = false;
    aSound* m_takeSound = nullptr;
    aSound* m_putCorrectSound = nullptr;
    aSound* m_putWrongSound = nullptr;
    aSound* m_nameCompletedSound = nullptr;

    // Looked up once after loading.
    CSpyItem* m_card = nullptr;
    CSpyItem* m_tray = nullptr;
    CSpyItem* m_winItem = nullptr;
    std::vector<CSpyItem*> m_markers;  // "LINE_" 1, 2, 3, 5, ... 15 (null where missing)
    std::vector<const CSpyItem*> m_allCards;  // every card of the board, sorted, for membership tests
    bool m_inert = false;
    // The truncated room position the gaps and the board rectangle stand for, and whether the gaps
    // were lowered by half a card since the layout.
    int32_t m_placedX = 0;
    int32_t m_placedY = 0;
    bool m_gapsLowered = false;
};
