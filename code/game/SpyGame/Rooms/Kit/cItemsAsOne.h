#pragma once

#include <vector>

#include "Rooms/Kit/cItemRefs.h"
#include "Rooms/Kit/cRoomTransform.h"

class CRoomBase;
class CSpyItem;

// Items drawn together and scaled about the first one (the anchor), in room units through the
// room's transform (not owned).
//
// Record: the items as an item-reference list.
class cItemsAsOne {
public:
    explicit cItemsAsOne(const cRoomTransform* transform) : m_transform(transform) {}
    virtual ~cItemsAsOne() = default;

    void AddItem(CSpyItem* item) { m_items.push_back(item); }
    void Clear() { m_items.clear(); }
    virtual void Render();
    // Each component at or below 0.01 becomes 0.01. Items in the inventory only zoom.
    void SetZoom(float zoomX, float zoomY);

    virtual void Save(aPayloadWriter& out, const CRoomBase* room = nullptr) const;
    virtual void Load(aPayloadReader& in, const cItemRefReader& refs);

    const std::vector<CSpyItem*>& GetItems() const { return m_items; }

protected:
    const cRoomTransform& Transform() const { return m_transform != nullptr ? *m_transform : s_identity; }

    const cRoomTransform* m_transform;
    std::vector<CSpyItem*> m_items;

private:
    static const cRoomTransform s_identity;
};

// A one-shot pulse on a group: the zoom goes linearly from the start value to the peak at half time
// and towards the end value at the full duration; then every item is put back exactly as it was.
//
// Record: the group's record, duration, start, peak, end, time (floats), running (byte), record
// count, then per record zoom x, zoom y, position x, position y (floats) and the item's reference.
// Load fails the reader (and keeps the pulse as it was) when any of those floats is not finite or
// lies beyond a million either way.
class cAnimateItems : public cItemsAsOne {
public:
    struct Record {
        float zoomX = 1.0f, zoomY = 1.0f;
        float posX = 0.0f, posY = 0.0f;
        CSpyItem* item = nullptr;
    };

    explicit cAnimateItems(const cRoomTransform* transform) : cItemsAsOne(transform) {}

    void SetPulse(float duration, float start, float peak, float end);
    void Start();
    // A duration of 0 or less stops the pulse at once.
    void Update(float dt);
    void Stop();
    void Reset();
    bool IsRunning() const { return m_running; }
    float GetTime() const { return m_time; }

    // Draws the group only while the pulse runs.
    void Render() override;
    void Save(aPayloadWriter& out, const CRoomBase* room = nullptr) const override;
    void Load(aPayloadReader& in, const cItemRefReader& refs) override;

private:
    float m_duration = 0.0f;
    float m_start = 1.0f;
    float m_peak = 1.0f;
    float m_end = 1.0f;
    float m_time = 0.0f;
    bool m_running = false;
    std::vector<Record> m_records;
};
