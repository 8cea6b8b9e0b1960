#pragma once

// A room that owns one of each room helper and keeps their records after its own, as a puzzle room
// built on them does: a fader, a scroller, labels, an item list, a name map, an item map, edit boxes,
// screen-inventory pairs, a painter (a 16 x 16 layer over a 16 x 16 source, a 6 x 6 brush), an item
// group, a pulse and an animation runner. Item references in the helpers' records are read through
// the rooms manager, so they may name items of other rooms. Shared by the room record tests and the
// room record fuzz target; it needs no test framework.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "Rooms/Kit/cBlockPictureRenderer.h"
#include "Rooms/Kit/cEditBox.h"
#include "Rooms/Kit/cItemFader.h"
#include "Rooms/Kit/cItemsAsOne.h"
#include "Rooms/Kit/cPuzzleHelpers.h"
#include "Rooms/Kit/cRoomTransform.h"
#include "a_resmanager.h"
#include "gfx/a_image.h"

class HelperRoom : public CRoomBase {
public:
    using CRoomBase::m_state;

    HelperRoom() : m_source(16, 16), m_brush(6, 6) {}

    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override {
        CRoomBase::AfterLoadInit(evidenceBox, invCards);
        SetUpHelpers();
    }

    // Puts the helpers on the room's items: edit boxes on the first two items, the runner's first
    // entry on the first item and a second entry without one, the painter over its pictures.
    void SetUpHelpers() {
        CSpyItemManager& items = GetItemManager();
        CSpyItem* first = items.GetItemCount() > 0 ? items.GetItemAt(0) : nullptr;
        CSpyItem* second = items.GetItemCount() > 1 ? items.GetItemAt(1) : nullptr;
        boxes.Reset();
        boxes.GetBoxes().clear();
        boxes.Add(second, false);
        boxes.Add(first, false);
        painter.SetRoom(&m_pos, &m_scale);
        painter.Init(&m_source, &m_brush, 0.0f, 0.0f, 0, 255, 10.0f);
        aRect layer;
        layer.Set(0, 0, 16, 16);
        painter.SetLayerRect(layer);
        runner.m_entries = {{first, nullptr, nullptr, true, 0.5f}, {nullptr, nullptr, nullptr, false, -1.0f}};
    }

    // The helpers' part of a frame.
    void UpdateHelpers(float dt) {
        fader.Update(dt);
        scroller.Update(dt);
        labels.Update(dt);
        boxes.Update(dt);
        pulse.Update(dt);
        runner.Update(dt);
    }

    void Render() override {
        CRoomBase::Render();
        scroller.Draw(CResManager::getSingleton(), m_name.c_str(), 0xFFFFFFFFu);
        painter.Draw(m_alpha);
        group.Render();
        pulse.Render();
        labels.Draw();
        boxes.DrawCaret();
    }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override {
        CRoomBase::LoadSelf(system, in);
        const cItemRefReader refs(GetRoomsManager());
        fader.Load(in, refs);
        scroller.Load(in, refs);
        labels.Load(in, refs);
        refs.ReadItemList(in, list);
        refs.ReadNameMap(in, names);
        refs.ReadItemMap(in, map);
        boxes.Load(in, refs);
        pairs.Load(in, refs);
        painter.Load(in, refs);
        group.Load(in, refs);
        pulse.Load(in, refs);
        runner.Load(in, refs);
        return in;
    }

    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override {
        CRoomBase::SaveSelf(system, out);
        fader.Save(out, this);
        scroller.Save(out, this);
        labels.Save(out, this);
        SaveItemList(out, list);
        SaveNameMap(out, names);
        SaveItemMap(out, map);
        boxes.Save(out, this);
        pairs.Save(out, this);
        painter.Save(out, this);
        group.Save(out, this);
        pulse.Save(out, this);
        runner.Save(out, this);
        return out;
    }

    cRoomTransform transform{&m_pos, &m_scale};
    cItemFader fader;
    cItemScroller scroller;
    cTextLabels labels;
    std::vector<CSpyItem*> list;
    std::map<std::string, std::string> names;
    std::map<std::string, CSpyItem*> map;
    cEditBoxManager boxes;
    cScreenInventaryPair pairs;
    cBlockPictureRenderer painter;
    cItemsAsOne group{&transform};
    cAnimateItems pulse{&transform};
    cAutoAnimRunner runner;

private:
    aImage m_source;
    aImage m_brush;
};
