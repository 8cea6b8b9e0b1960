#include "Rooms/Kit/cRoomTransform.h"

#include <cmath>

#include "items/CSpyItem.h"
#include "items/objects/CSpyObject.h"

namespace {

// Toward zero, held inside the 16-bit range (a position far off screen stays far off screen).
int16_t truncate16(float v) {
    if (!(v == v)) return 0;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return static_cast<int16_t>(v);
}

}  // namespace

aRect GetItemObjectRect(const CSpyItem* item) {
    if (item == nullptr || item->GetObject() == nullptr) return aRect{};
    return item->GetObject()->GetRect();
}

aRect GetItemRect16(const CSpyItem* item) {
    aRect r;
    if (item == nullptr) return r;
    const aVector2 p = item->GetPos();
    r.Set(truncate16(p.x), truncate16(p.y), item->GetRoundedWidth(), item->GetRoundedHeight());
    return r;
}
