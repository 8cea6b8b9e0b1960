#pragma once

// Fills the investigation's personages by code: their item and room records, find lists and
// inventories, through the personage classes' public members only. Room tests set up every
// personage this way.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Personages/CFindItem.h"
#include "Personages/CFindItemsGroup.h"
#include "Personages/CPersonage.h"
#include "Personages/CPersonagesManager.h"
#include "items/CItemKey.h"

namespace gametest {

// One personage's records, set up fluently: builder.item("hall:knife").useTo({"ONESELF"}).
class PersonageBuilder {
public:
    explicit PersonageBuilder(CPersonage& personage) : m_p(personage) {}

    CPersonage& get() { return m_p; }

    // The record of an item key ("room:item"); later calls fill it.
    PersonageBuilder& item(const std::string& keyText) {
        m_item = &m_p.GetItemInfos()[CItemKey(keyText)];
        return *this;
    }
    PersonageBuilder& useTo(std::initializer_list<const char*> targets) {
        m_item->useTo.clear();
        for (const char* t : targets) m_item->useTo.emplace_back(t);
        return *this;
    }
    PersonageBuilder& about(const std::string& id) {
        m_item->about = id;
        return *this;
    }
    PersonageBuilder& clickUse(const std::string& id) {
        m_item->clickUse = id;
        return *this;
    }
    PersonageBuilder& badUse(const std::string& id) {
        m_item->badUse = id;
        return *this;
    }
    PersonageBuilder& successApply(const std::string& id) {
        m_item->successApply = id;
        return *this;
    }
    // "CursorBigItem" (an item key, its room part may be empty) and "HideCursorInRoom".
    PersonageBuilder& cursorBigItem(const std::string& keyText, bool hideCursorInRoom = false) {
        m_item->cursorBigItem = CItemKey(keyText);
        m_item->hideCursorInRoom = hideCursorInRoom;
        return *this;
    }
    PersonageBuilder& scores(int32_t onPick, int32_t onApply) {
        m_item->addScoreOnPick = onPick;
        m_item->addScoreOnApplyItem = onApply;
        return *this;
    }

    // The record of a room; later calls fill it.
    PersonageBuilder& room(const std::string& name) {
        m_room = &m_p.GetRoomInfos()[name];
        return *this;
    }
    PersonageBuilder& enterTexts(const std::string& firstEnter, const std::string& enterToRoom) {
        m_room->firstEnter = firstEnter;
        m_room->enterToRoom = enterToRoom;
        return *this;
    }
    PersonageBuilder& roomTask(const std::string& id) {
        m_room->roomTask = id;
        return *this;
    }
    // A line of the room's find list: (item name, type) pairs, all still to do, visible.
    PersonageBuilder& findLine(const std::string& name, std::initializer_list<std::pair<const char*, int32_t>> items) {
        CFindItemsGroup line;
        line.name = name;
        for (const auto& [itemName, type] : items) line.items.emplace_back(itemName, type);
        line.remaining = static_cast<int16_t>(line.items.size());
        m_room->findList.push_back(std::move(line));
        return *this;
    }
    // A hidden-object line of the room: items to find by picking them.
    PersonageBuilder& iSpyLine(const std::string& name, std::initializer_list<const char*> items) {
        CFindItemsGroup line;
        line.name = name;
        for (const char* itemName : items) line.items.emplace_back(itemName, CFindItem::TYPE_PICK);
        line.remaining = static_cast<int16_t>(line.items.size());
        m_room->iSpyList.push_back(std::move(line));
        return *this;
    }
    // A line of the investigation's task lines.
    PersonageBuilder& taskLine(const std::string& name, std::initializer_list<std::pair<const char*, int32_t>> items) {
        CFindItemsGroup line;
        line.name = name;
        for (const auto& [itemName, type] : items) line.items.emplace_back(itemName, type);
        line.remaining = static_cast<int16_t>(line.items.size());
        m_p.GetInvestigationInfo().taskLines.push_back(std::move(line));
        return *this;
    }
    // Puts an item into the inventory (quest items only, as the inventory wants).
    PersonageBuilder& carry(CSpyItem* item) {
        m_p.GetInventory().AddItem(item);
        return *this;
    }

private:
    CPersonage& m_p;
    CPersonage::CItemInfo* m_item = nullptr;
    CPersonage::CRoomInfo* m_room = nullptr;
};

// The personages of an investigation.
class GameBuilder {
public:
    explicit GameBuilder(CPersonagesManager& manager) : m_manager(manager) {}

    // A personage (made on first use); `current` makes it the one whose tasks apply now.
    PersonageBuilder personage(const std::string& name, bool current = false) {
        CPersonage& p = m_manager.AddPersonage(name);
        if (current) m_manager.SetCurrentPersonage(&p);
        return PersonageBuilder(p);
    }
    void noCurrentPersonage() { m_manager.SetCurrentPersonage(nullptr); }

private:
    CPersonagesManager& m_manager;
};

}  // namespace gametest
