#pragma once

#include <memory>
#include <string>

#include "Rooms/Base/CRoomBase.h"

// The board of investigation cards. A card C has a thumbnail item "ICO_" + C whose "UserData" is
// empty until the card is opened and then holds the owner (the investigation) that opened it. Pages
// are item groups, opened by clicking an item whose "UserData" names the group and closed by a
// "CLOSE..." item of the group; group + "_OPENED" is shown while the page is open. The card's big
// picture is C + ".jng" under "Images/InvCards/" of the room's data folder, else of its localised
// folder.
class CInvCards : public CRoomBase {
public:
    CInvCards();
    ~CInvCards() override;

    // The room block, then three bytes: unseen card, reset, card opened.
    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    static const char* GetClassStaticName() { return "InvCards"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    // Only when active or idle: "Clues" is disabled, "BackBtnPanel" shown, the panel stops glowing.
    void Enter(CSpyItem* entryItem) override;
    // Only when active: "Clues" works again.
    void Leave() override;
    // A picked thumbnail stays on the board: the room only goes back from 8 to 9.
    void PutPickedItemToInventory() override;
    // Thumbnails are picked, page items open and close their pages; anything else as any room.
    void OnClick(float dt) override;

    // Nothing in states 0 to 2. With keep, the cards opened under `owner` become unopened again;
    // without, the whole room is reset.
    virtual void ResetCards(bool keep, const std::string& owner);

    // Opens the card: its thumbnail takes the owner and shows when its page is open, the panel's
    // "Clues" glows. False when the room is neither active nor idle, or the thumbnail is missing
    // (logged).
    bool OpenNewCard(const std::string& cardName, const std::string& owner);
    // The card's big picture, or null (no line) when the room is neither active nor idle or neither
    // folder has it.
    std::shared_ptr<aImage> LoadCardImage(const std::string& cardName);
    // Shows the opened items of the group (non-empty "UserData"), or hides the whole group.
    void ShowPage(const std::string& group, bool show);

    bool IsResetFlag() const { return m_reset; }
    bool IsCardOpenedFlag() const { return m_cardOpened; }
    bool IsUnseenCardFlag() const { return m_unseenCard; }

private:
    bool m_reset = false;
    bool m_cardOpened = false;
    bool m_unseenCard = false;
    // The two picture folders, worked out at the first LoadCardImage.
    bool m_cardFoldersSet = false;
    std::string m_dataCardsFolder;
    std::string m_langCardsFolder;
};
