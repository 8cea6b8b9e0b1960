#pragma once

#include <string>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cAutoHotSpotItems.h"

// A room in which a cup carried on the mouse is held over target items (the items of one "Group")
// with the left button down until each is full; a full target shows its result item and starts its
// animation items. Each target's progress lives in its "UserData": empty when never poured, the
// seconds of pouring still needed, or "-1" when full; numbers are written and read in the "C"
// locale. Its hints point at the targets not full yet. Configured by [Settings] and
// [AutoHotSpotAndReturn] of "room_ext.ini".
class cCoffeRoom : public CRoomBase {
public:
    cCoffeRoom();
    ~cCoffeRoom() override = default;

    static const char* GetClassStaticName() { return "CoffeRoom"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Solve() override;
    void OnClickWithCursorItem(float dt) override;
    void OnClick(float dt) override;
    void UpdateHints() override;
    void RenderItems() override;

    // The cup, when it is on the mouse, goes back to its start place.
    void ReturnCup();
    // The target becomes full: its animation items (name + suffix, name + suffix + "1") are shown
    // and started. Nothing for a target already full.
    void SetCupFull(CSpyItem* target);
    // Every target is full: the cup goes home upright and the fill sound stops.
    bool CheckAllCupsFull();

    CSpyItem* GetCup() const { return m_cup; }
    const std::string& GetCupGroup() const { return m_cupGroup; }
    float GetFillTime() const { return m_fillTime; }
    float GetAngleDelta() const { return m_angleDelta; }
    aSound* GetFillSound() const { return m_fillSound; }
    const cAutoHotSpotItems& GetAutoHome() const { return m_autoHome; }

    static constexpr const char* kFull = "-1";

private:
    bool IsTarget(const CSpyItem* item) const;
    // A "room_ext.ini" number that must be positive; anything else is logged and taken as 1.

    CSpyItem* m_cup = nullptr;
    std::string m_cupGroup;
    float m_fillTime = 1.0f;
    float m_angleDelta = 1.0f;
    aSound* m_fillSound = nullptr;
    std::string m_animSuffix;
    cAutoHotSpotItems m_autoHome;
};
