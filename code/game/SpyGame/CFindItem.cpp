/*
 * Reports whether a find item is done by the counter its type selects.
 */
#include "CFindItem.h"

bool CFindItem::IsDone() const {
    switch (type) {
    case TYPE_PICK: return picked != 0;
    case TYPE_CLICK: return clicked != 0;
    case TYPE_USE: return used != 0;
    default: return false;
    }
}
