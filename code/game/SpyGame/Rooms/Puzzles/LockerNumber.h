#pragma once

// The locker-number room: a close-up of a row of lockers, each with a number. Cadets walk in from
// the right edge one after another and stop at their places; clicking one opens his statement in a
// speech bubble. The player crosses numbers out (and in again); when one number is left uncrossed
// and it is the right one it sparkles, and clicking the last one opens the locker (the right
// number) or is refused (a wrong one). A hint fades an arrow in over a number that may still be
// crossed out.
//
// room_ext.ini:
//   [SOLUTIONS] NameSol (prefix of the number items), FirstNumSol, LastNumSol, WinNameSol
//   [CADETS]    NameCadet, NameSCadet (selection items), NameQCadet (statement texts),
//               CountCadet, ShowTime (seconds between entries, 1.0; above 0 up to 30), Speed (room
//               pixels a second, 10; 1 to 10000). A number outside its range keeps the default (logged).
// Without [SOLUTIONS] the room cannot be played (logged once): the cadets walk in and talk, no number
// takes a cross, Solve does nothing. Without [CADETS] (logged once) the cadets are "CADET" n with
// "SCADET" n and the texts "QCADET" n, walking 400 pixels a second.
// Items: the numbers; WinNameSol + "_N" and "_OPEN"; the cadets and their selection items; the
// bubble "#N_SAYCADETS" and its text item "TEXTCADETS"; the arrows "HINT_LEFT" and "HINT_RIGHT".
// Image "redx" (the cross). Sounds "locker_mark", "locker_unmark", "locker_open", "locker_failed".
// Texts: the statements, "VALIED_SOLUTION", "INVALIED_SOLUTION".
//
// Bad data stays neutral: a number or cadet whose item (or selection item) is missing is left out
// of its map; the fixed items are used only where they exist; a missing cross image draws nothing;
// a number range or cadet count beyond the room's items is logged once and only the numbers and
// cadets that have items are taken.
//
// Block after the base record (little-endian): numbers (count; name, crossed, mark x, mark y), cadets
// (count; name, walking, start, end and current point, phase, statement id, selection item name),
// winning number, one left, opened, crossed count (16 bits), selected cadet, cadets settled, entry
// timer, entry interval, walk speed. Only numbers and cadets the settings made are accepted. An
// opened locker has no crosses (the right answer clears them and keeps their count).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"

class aImage;
class aSound;
class CSpyItem;

// The hint arrow: fades one of two arrow items in over a room point, shows it five seconds and
// fades it out; a new target while it shows fades it out first, then in at the new target.
class cHintArrow {
public:
    enum State : int32_t { FadeIn = 0, Shown = 1, FadeOut = 2, Idle = 3 };

    // The two arrow items (either may be null).
    void Bind(CSpyItem* left, CSpyItem* right) {
        m_left = left;
        m_right = right;
    }
    // Points at the room point (x, y) for the number `name`; `roomWidth` is the room's width in room
    // units (the view's width over the x scale).
    void Show(float roomWidth, float x, float y, const std::string& name);
    void Update(float dt);
    // Idle, alpha 0, both arrow items hidden.
    void Stop();
    // A click on an arrow item: a shown arrow fades out; an arrow item left visible while idle is
    // only hidden.
    void Clicked(CSpyItem* item);

    int32_t state = Idle;
    CSpyItem* arrow = nullptr;
    CSpyItem* nextArrow = nullptr;
    std::string target;
    std::string nextTarget;
    aVector2 position{0.0f, 0.0f};
    float timer = -1.0f;
    float alpha = 0.0f;
    bool switchPending = false;
    bool leftSide = true;

    CSpyItem* GetLeft() const { return m_left; }
    CSpyItem* GetRight() const { return m_right; }

private:
    // The placements of the arrow item at the room point: position, and whether it fits.
    static bool LeftFits(const CSpyItem* item, float x) { return x - Width(item) + 45.0f >= 0.0f; }
    static bool RightFits(const CSpyItem* item, float x, float roomWidth) { return Width(item) + x - 45.0f <= roomWidth; }
    static float Width(const CSpyItem* item);
    static float Height(const CSpyItem* item);
    void Place(CSpyItem* item) const;

    CSpyItem* m_left = nullptr;
    CSpyItem* m_right = nullptr;
};

class CLockerNumber : public CRoomBase {
public:
    struct SNumber {
        int32_t markX = 0;
        int32_t markY = 0;
        bool crossed = false;
        CSpyItem* item = nullptr;  // looked up once after loading
    };
    struct SCadet {
        std::string selectionName;
        std::string statementId;
        bool walking = false;
        aVector2 start{0.0f, 0.0f};
        aVector2 end{0.0f, 0.0f};
        aVector2 current{0.0f, 0.0f};
        float phase = 0.0f;
        CSpyItem* item = nullptr;       // looked up once after loading
        CSpyItem* selection = nullptr;  // looked up once after loading
    };

    CLockerNumber();
    ~CLockerNumber() override = default;

    static const char* GetClassStaticName() { return "LockerNumber"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    int32_t FrameMove(float dt, bool frozen) override;
    void SetPos(const aVector2& pos, const aRect* view = nullptr) override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override;
    void OnClick(float dt) override;
    void RenderItems() override;

    // Every number uncrossed, every cadet hidden and standing, the bubble closed.
    void ResetCadets();
    // The first uncrossed number in key order; empty when all are crossed.
    const std::string& FirstUncrossed() const;

    // ---- views for tests and tools
    const std::map<std::string, SNumber>& GetNumbers() const { return m_numbers; }
    const std::map<std::string, SCadet>& GetCadets() const { return m_cadets; }
    const std::string& GetWinningNumber() const { return m_winning; }
    const std::string& GetSelectedCadet() const { return m_selectedCadet; }
    bool IsOneLeft() const { return m_oneLeft; }
    bool IsOpened() const { return m_opened; }
    int16_t GetCrossedCount() const { return m_crossedCount; }
    bool AreCadetsSettled() const { return m_cadetsSettled; }
    float GetEntryTimer() const { return m_entryTimer; }
    float GetEntryInterval() const { return m_entryInterval; }
    float GetWalkSpeed() const { return m_walkSpeed; }
    const cHintArrow& GetHintArrow() const { return m_arrow; }
    const aImage* GetCrossImage() const { return m_crossImage; }

private:
    void ClickNumber(const std::string& name, SNumber& number);
    void CloseBubble();
    void HideSolveButton();
    static void Play(aSound* sound);
    static void Show(CSpyItem* item, bool visible);

    const aImage* m_crossImage = nullptr;
    // The settings hold the numbers ([SOLUTIONS]); without them the room cannot be played.
    bool m_hasSolutions = true;
    std::string m_winning;
    std::map<std::string, SNumber> m_numbers;
    bool m_oneLeft = false;
    bool m_opened = false;
    int16_t m_crossedCount = 0;
    std::map<std::string, SCadet> m_cadets;
    std::string m_selectedCadet;
    bool m_cadetsSettled = false;
    float m_entryTimer = 0.0f;
    float m_entryInterval = 1.0f;
    float m_walkSpeed = 10.0f;
    std::vector<std::string> m_hintCandidates;
    cHintArrow m_arrow;
    aSound* m_markSound = nullptr;
    aSound* m_unmarkSound = nullptr;
    aSound* m_openSound = nullptr;
    aSound* m_failedSound = nullptr;

    // The room position, truncated, that the marks hold (they follow its changes only).
    int32_t m_markOriginX = 0;
    int32_t m_markOriginY = 0;
    // Looked up once after loading (each may be missing).
    CSpyItem* m_bubble = nullptr;
    CSpyItem* m_bubbleText = nullptr;
    CSpyItem* m_winningItem = nullptr;
    CSpyItem* m_openN = nullptr;
    CSpyItem* m_open = nullptr;
};
