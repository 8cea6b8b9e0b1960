/*
 * Tells whether a find item is done by the flag of its own type, and saves or loads the item as
 * one block. Loading reads every field into locals first and assigns them only when the reader is
 * still ok, so a truncated block leaves the item unchanged.
 */
#include "CFindItem.h"

#include "util/a_payload.h"

bool CFindItem::IsDone() const {
    switch (type) {
    case TYPE_PICK: return picked != 0;
    case TYPE_CLICK: return clicked != 0;
    case TYPE_USE: return used != 0;
    default: return false;
    }
}

void CFindItem::SaveSelf(aPayloadWriter& out) const {
    out.writeString(name);
    out.writeInt(type);
    out.writeByte(picked);
    out.writeByte(clicked);
    out.writeByte(used);
}

void CFindItem::LoadSelf(aPayloadReader& in) {
    std::string n = in.readString();
    const int32_t t = in.readInt();
    const uint8_t p = in.readByte();
    const uint8_t c = in.readByte();
    const uint8_t u = in.readByte();
    if (!in.ok()) return;
    name = std::move(n);
    type = t;
    picked = p;
    clicked = c;
    used = u;
}
