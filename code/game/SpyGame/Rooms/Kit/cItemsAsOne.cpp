/*
 * Zooms a list of items as one group about its first item, and runs a pulse that drives that zoom
 * over time and then restores every item. SetZoom works in room units through the transform: it
 * keeps the anchor's centre fixed and moves the other items in proportion. The pulse records each
 * item's zoom and position in Start, feeds SetZoom from Update, and puts the records back in Stop.
 * Save and Load write the item list first, then the pulse's numbers and records.
 */
#include "Rooms/Kit/cItemsAsOne.h"

#include <algorithm>

#include "items/CSpyItem.h"
#include "util/a_log.h"

const cRoomTransform cItemsAsOne::s_identity;

void cItemsAsOne::Render() {
    for (CSpyItem* item : m_items) {
        if (item != nullptr) item->Render();
    }
}

void cItemsAsOne::SetZoom(float nx, float ny) {
    if (m_items.empty() || m_items.front() == nullptr) return;
    // The negated tests also catch NaN, which fails every comparison and so becomes 0.01 too.
    if (!(nx > 0.01f)) nx = 0.01f;
    if (!(ny > 0.01f)) ny = 0.01f;
    const cRoomTransform& t = Transform();
    CSpyItem* anchor = m_items.front();
    const aVector2 oldZoom = t.SizeToRoom(anchor->GetZoom());
    const aVector2 a = t.ToRoom(anchor->GetPos());
    const aVector2 scale = t.Scale();
    const float wr = static_cast<float>(anchor->GetRoundedWidth()) / scale.x;
    const float hr = static_cast<float>(anchor->GetRoundedHeight()) / scale.y;
    // The anchor's top-left moves by half its size change, keeping its centre fixed. Example: the
    // anchor is at room x 100, 200 units wide at scale 1, and its zoom goes from 1 to 0.5. Then ax
    // = 100 + 200 × 0.5 × 0.5 = 150, and the centre is 200 before and after.
    const float ax = a.x + wr * (oldZoom.x - nx) * 0.5f;
    const float ay = a.y + hr * (oldZoom.y - ny) * 0.5f;
    anchor->SetPos(t.ToScreen(ax, ay), true);
    for (CSpyItem* item : m_items) {
        if (item == nullptr) continue;
        const aVector2 z = t.SizeToRoom(item->GetZoom());
        // Every item's zoom shifts by the same difference (new zoom less the anchor's old zoom),
        // not by a ratio.
        item->SetZoom(t.SizeToScreen(z.x + nx - oldZoom.x, z.y + ny - oldZoom.y), false, true);
        if (item == anchor || item->IsInInventory()) continue;
        // An anchor without size (zoom 0) gives the others no distance to scale: they stay.
        if (oldZoom.x == 0.0f || oldZoom.y == 0.0f) continue;
        const aVector2 r = t.ToRoom(item->GetPos());
        // Distance from the anchor scales by new over old zoom. In the example, an item at x 300
        // lands at (300 − 100) / 1 × 0.5 + 150 = 250.
        item->SetPos(t.ToScreen((r.x - a.x) / oldZoom.x * nx + ax, (r.y - a.y) / oldZoom.y * ny + ay), true);
    }
}

void cItemsAsOne::Save(aPayloadWriter& out, const CRoomBase*) const {
    itemrefs::WriteItemList(out, m_items);
}

void cItemsAsOne::Load(aPayloadReader& in, const cItemRefReader& refs) {
    refs.ReadItemList(in, m_items);
}

// ---- pulse ----

namespace {

// A pulse's saved numbers lie within this bound (times in seconds, zooms, positions in room units):
// the sums and quotients of the zoom stay finite.
constexpr float kPulseLimit = 1.0e6f;

bool PulseNumber(float v) { return v >= -kPulseLimit && v <= kPulseLimit; }

}  // namespace

void cAnimateItems::SetPulse(float duration, float start, float peak, float end) {
    m_duration = duration;
    m_start = start;
    m_peak = peak;
    m_end = end;
    // Time starts at the duration, so a pulse set but not started reads as finished.
    m_time = duration;
}

void cAnimateItems::Start() {
    m_running = true;
    m_time = 0.0f;
    m_records.clear();
    const cRoomTransform& t = Transform();
    for (CSpyItem* item : m_items) {
        // A null item still gets a record (with the defaults), so the records stay in step with
        // the items; Stop skips it.
        Record r;
        r.item = item;
        if (item != nullptr) {
            const aVector2 z = t.SizeToRoom(item->GetZoom());
            const aVector2 p = t.ToRoom(item->GetPos());
            r.zoomX = z.x;
            r.zoomY = z.y;
            r.posX = p.x;
            r.posY = p.y;
        }
        m_records.push_back(r);
    }
    // The records are taken before this first zoom, so Stop restores the state from before the
    // pulse.
    SetZoom(m_start, m_start);
}

void cAnimateItems::Update(float dt) {
    if (!m_running) return;
    if (!(m_duration > 0.0f)) {
        Stop();
        return;
    }
    m_time += dt;
    const float half = m_duration * 0.5f;
    // Example: duration 2, start 1, peak 2 and end 1 give half = 1. At time 0.5 the zoom is 1 +
    // 0.5 × 1 / 1 = 1.5, at 1.5 it is 1 + (1 − 0.5) × 1 = 1.5, and at 2 it is 1.
    const float v = m_time < half ? m_start + m_time * (m_peak - m_start) / half
                                  : m_end + (1.0f - (m_time - half) / half) * (m_peak - m_end);
    SetZoom(v, v);
    // Time may pass the duration by part of dt; the zoom set for that moment is at once replaced
    // by Stop's restore.
    if (m_time >= m_duration) Stop();
}

void cAnimateItems::Stop() {
    m_time = m_duration;
    m_running = false;
    const cRoomTransform& t = Transform();
    for (const Record& r : m_records) {
        if (r.item == nullptr) continue;
        r.item->SetPos(t.ToScreen(r.posX, r.posY), true);
        r.item->SetZoom(t.SizeToScreen(r.zoomX, r.zoomY), false, true);
    }
}

void cAnimateItems::Reset() {
    m_time = m_duration;
    m_running = false;
    m_records.clear();
}

void cAnimateItems::Render() {
    if (m_running) cItemsAsOne::Render();
}

void cAnimateItems::Save(aPayloadWriter& out, const CRoomBase* room) const {
    cItemsAsOne::Save(out, room);
    out.writeFloat(m_duration);
    out.writeFloat(m_start);
    out.writeFloat(m_peak);
    out.writeFloat(m_end);
    out.writeFloat(m_time);
    out.writeFlag(m_running);
    out.writeCount(m_records.size());
    for (const Record& r : m_records) {
        out.writeFloat(r.zoomX);
        out.writeFloat(r.zoomY);
        out.writeFloat(r.posX);
        out.writeFloat(r.posY);
        itemrefs::WriteItemRef(out, r.item);
    }
}

void cAnimateItems::Load(aPayloadReader& in, const cItemRefReader& refs) {
    // The current list is kept aside while the base Load reads into m_items. The swap puts it back
    // and leaves the read list in items, which is committed only at the end.
    std::vector<CSpyItem*> items = m_items;
    cItemsAsOne::Load(in, refs);
    std::swap(items, m_items);
    const float duration = in.readFloat();
    const float start = in.readFloat();
    const float peak = in.readFloat();
    const float end = in.readFloat();
    const float time = in.readFloat();
    const bool running = in.readFlag();
    const uint32_t n = itemrefs::ReadCount(in, 16 + itemrefs::REF_MIN_SIZE, "cAnimateItems::Load()");
    std::vector<Record> records;
    records.reserve(n);
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
        Record r;
        r.zoomX = in.readFloat();
        r.zoomY = in.readFloat();
        r.posX = in.readFloat();
        r.posY = in.readFloat();
        r.item = refs.ReadItemRef(in);
        records.push_back(r);
    }
    // Every number must keep the pulse's arithmetic finite, or the zooms and the next save would
    // carry a NaN or an infinity: a record with one out of bounds fails the reader.
    bool sane = PulseNumber(duration) && PulseNumber(start) && PulseNumber(peak) && PulseNumber(end) &&
                PulseNumber(time);
    for (const Record& r : records) {
        sane = sane && PulseNumber(r.zoomX) && PulseNumber(r.zoomY) && PulseNumber(r.posX) && PulseNumber(r.posY);
    }
    if (!sane) in.fail();
    // Nothing is assigned before this point, so a failed read or check leaves the pulse as it was.
    if (!in.ok()) return;
    m_items = std::move(items);
    m_duration = duration;
    m_start = start;
    m_peak = peak;
    m_end = end;
    m_time = time;
    m_running = running;
    m_records = std::move(records);
}
