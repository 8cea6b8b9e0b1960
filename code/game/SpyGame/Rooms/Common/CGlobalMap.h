#pragma once

#include <string>

#include "Rooms/Base/CRoomBase.h"

// The map between the locations of an investigation. A location is a "Door" item leading to the
// location's first room ("UseRoom"); its "Group" names the backgrounds shown while it is the chosen
// location, and its name is the id of its balloon text in the room's text group. A background is an
// item whose "UserData" is "BACKGROUND"; the group "GLOBAL" is the default. A location is offered
// when its room exists and the current personage may use it on itself.
class CGlobalMap : public CRoomBase {
public:
    CGlobalMap();
    ~CGlobalMap() override;

    static const char* GetClassStaticName() { return "GlobalMap"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    // The base's, then the hover sound "cursor_hover_icon" of the room's group and the item "BACK".
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    // Only when active or idle: "Map" is disabled and "BackBtnPanel" hidden.
    void Enter(CSpyItem* entryItem) override;
    // Only when active: the balloon goes, "Map" works again.
    void Leave() override;
    // Shows the locations the current personage may go to and the chosen one's backgrounds.
    void RefreshForPersonage() override;
    // Clicks as any room; over a location a hover sound and the location's balloon.
    void OnClick(float dt) override;

    // Only when active or idle: the current personage's "UseTo" of the location leading to
    // `roomName` becomes "NONE" (enable false) or empty; shown at the next refresh.
    virtual void DisableLocationForCurrPersonage(const std::string& roomName, bool enable);
    virtual bool HasLocation(const std::string& roomName);
    // The first "Door" item in draw order leading to `roomName` (exact), or null.
    virtual CSpyItem* FindLocation(const std::string& roomName);

    // Shows the backgrounds of the group and hides the others; every shadow follows its item.
    void ShowBackgroundGroup(const std::string& group);

    bool IsHovering() const { return m_hover; }
    aSound* GetHoverSound() const { return m_hoverSound; }
    CSpyItem* GetBackItem() const { return m_backItem; }

private:
    bool m_hover = false;
    aSound* m_hoverSound = nullptr;
    CSpyItem* m_backItem = nullptr;
};
