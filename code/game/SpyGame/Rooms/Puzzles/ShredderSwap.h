#pragma once

// The shredded-strip swap: the strips of a shredded sheet, collected as inventory items elsewhere,
// are laid out side by side in a shuffled order on the first entry. A click selects a strip, a
// click on another swaps the two: both slide horizontally, faster and faster, into each other's
// place. A strip that arrives home locks (disabled, tinted grey); with every strip locked the win
// item shows. A hint swaps one strip home.
//
// Settings from "room.ini": [OPTIONS] count, prefix, winitem, speed, dspeed; [ScreenInventaryPair]
// strip name = inventory item name. Strip i is the item prefix + i, else prefix + "0" + i. Without
// [OPTIONS] (or a key of it, said with the key) the room plays on prefix "STRIP", winitem "WIN_NOTE",
// every strip, speed 120, dspeed 12; without the pairs the strips play all the same and the carried
// shreds stay carried (a strip the pairs there leave out is said). Sounds
// "piece_choose", "piece_start_move", "piece_end_move".
//
// Block after the base record: layoutPending (byte; nothing follows when it is 1); solved (byte);
// the selected strip (item reference); the moves (count, then per move its strip, target x and y,
// speed); the hint counter.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cEditBox.h"
#include "Rooms/Kit/cRoomTransform.h"

class aSound;

class ShredderSwap : public CRoomBase {
public:
    struct FlyItem {
        float targetX = 0.0f;
        float targetY = 0.0f;  // kept and saved; moves change x only
        CSpyItem* strip = nullptr;
        int32_t speed = 0;
    };

    ShredderSwap();
    ~ShredderSwap() override;

    static const char* GetClassStaticName() { return "ShredderSwap"; }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    const char* GetClassName() const override { return GetClassStaticName(); }
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    int32_t FrameMove(float dt, bool frozen) override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override { return !m_solved; }
    bool ClickFocusedItem() override;

    // ---- what tests read
    bool IsLayoutPending() const { return m_layoutPending; }
    bool IsSolved() const { return m_solved; }
    const std::vector<CSpyItem*>& GetStrips() const { return m_strips; }
    CSpyItem* GetSelected() const { return m_selected; }
    const std::list<std::shared_ptr<FlyItem>>& GetMoves() const { return m_moves; }
    int32_t GetHintCounter() const { return m_hintCounter; }
    const cScreenInventaryPair& GetPairs() const { return m_pairs; }
    // The screen point a strip belongs at.
    aVector2 Home(const CSpyItem* strip) const;

private:
    void CheckStrips();
    void StartSwap(CSpyItem* first, CSpyItem* second);
    bool IsMoving(const CSpyItem* strip) const;
    bool IsStrip(const CSpyItem* strip) const;
    void Deselect();

    // ---- fields, in the order of the room's description
    cRoomTransform m_transform;
    cScreenInventaryPair m_pairs;
    bool m_layoutPending = true;
    bool m_solved = false;
    std::string m_prefix;
    std::vector<CSpyItem*> m_strips;
    CSpyItem* m_winItem = nullptr;
    CSpyItem* m_selected = nullptr;
    // Pixels a second, and what each frame of a move adds to it.
    static constexpr int32_t kDefaultSpeed = 120;
    static constexpr int32_t kDefaultSpeedStep = 12;
    static constexpr int32_t kMaxSpeed = 100000;
    int32_t m_count = 0;
    int32_t m_startSpeed = kDefaultSpeed;
    int32_t m_speedStep = kDefaultSpeedStep;
    std::list<std::shared_ptr<FlyItem>> m_moves;
    aSound* m_chooseSound = nullptr;
    aSound* m_startSound = nullptr;
    aSound* m_endSound = nullptr;
    int32_t m_hintCounter = 0;
};
