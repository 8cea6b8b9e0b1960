/*
 * Builds one room's hidden-object candidate lines and files them by difficulty level: first one
 * line per group, then one single-item line for each candidate that has no group.
 */
#include "CISpyPool.h"

#include <cmath>

#include "items/CSpyItemManager.h"

void BuildISpyLevels(const CSpyItemManager& items, CISpyLevels& levels) {
    levels.clear();
    for (const auto& [groupName, members] : items.GetISpyGroups()) {
        if (members.empty()) continue;
        CFindItemsGroup line;
        // The line is named from the group's first member, even when that member is not itself a
        // candidate.
        line.name = members.front()->GetISpyGroupRef();
        int64_t sum = 0;
        for (const CSpyItem* item : members) {
            if (!item->IsISpyItem()) continue;
            line.AddItem(item->GetKeyRef().GetItemName(), CFindItem::TYPE_PICK);
            sum += item->GetDiffLevel();
        }
        if (line.items.empty()) continue;
        // Rounds half up: member levels 1 and 2 average 1.5 and file at 2, while 1, 1 and 2
        // average 1.33 and file at 1.
        const double average = static_cast<double>(sum) / static_cast<double>(line.items.size());
        levels[static_cast<int32_t>(std::floor(average + 0.5))].push_back(std::move(line));
    }
    for (size_t i = 0; i < items.GetItemCount(); ++i) {
        const CSpyItem* item = items.GetItemAt(i);
        if (!item->IsISpyItem() || !item->GetISpyGroupRef().empty()) continue;
        levels[item->GetDiffLevel()].emplace_back(item->GetKeyRef().GetItemName(), CFindItem::TYPE_PICK, true);
    }
}
