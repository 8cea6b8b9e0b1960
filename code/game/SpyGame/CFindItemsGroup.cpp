/*
 * Builds a find line holding one item, which still counts as remaining.
 */
#include "CFindItemsGroup.h"

// visible reads initiallyVisible, which is declared earlier.
CFindItemsGroup::CFindItemsGroup(const std::string& itemName, int32_t itemType, bool initiallyVisibleFlag)
    : name(itemName), items{CFindItem(itemName, itemType)}, remaining(1),
      initiallyVisible(initiallyVisibleFlag ? 1 : 0), visible(initiallyVisible) {}
