// The records that room helpers keep inside their room's record, read one after the other from the
// input as a room that owns one of each would: fader, scroller, labels, an item list, a name map and
// an item map, two edit boxes, screen-inventory pairs, the painter (over a 16 x 16 layer), an item
// group, a pulse and an animation chain. Then every helper runs a frame, draws and saves again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Rooms/cBlockPictureRenderer.h"
#include "Rooms/cEditBox.h"
#include "Rooms/cItemFader.h"
#include "Rooms/cItemsAsOne.h"
#include "Rooms/cPuzzleHelpers.h"
#include "a_resmanager.h"
#include "fuzz_support.h"
#include "gfx/a_graphserver.h"
#include "gui_server.h"
#include "items/CSpyItemManager.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

namespace {

// Three 10-by-10 or 100-by-10 objects, with b shifted to x 40 and belt to y 20; kItems binds items
// A, B and BELT to them so the loaded records can name real items.
const char* const kObjects =
    "[a]\nClass = object\nWidth = 10\nHeight = 10\n[b]\nClass = object\nX = 40\nWidth = 10\nHeight = 10\n"
    "[belt]\nClass = object\nY = 20\nWidth = 100\nHeight = 10\n";
const char* const kItems = "[A]\nObject = a\n[B]\nObject = b\n[BELT]\nObject = belt\n";

// Built once, as a static inside testOne, so engine, graphics, resource manager, GUI server and
// the parsed ini data are shared by every input; the log is cleared so setup messages are not
// kept.
struct Room {
    Room() {
        fuzz::init();
        fuzz::initGraphics();
        hub = std::make_unique<CResManager>();
        gui = std::make_unique<GUI::Server>(hub->GetImageManager(), nullptr);
        objects.loadFromMemory(kObjects, std::char_traits<char>::length(kObjects), "objects.ini");
        ext.loadFromMemory(kItems, std::char_traits<char>::length(kItems), "items_ext.ini");
        source = std::make_unique<aImage>(16, 16);
        brush = std::make_unique<aImage>(6, 6);
        fuzz::clearLog();
    }
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<GUI::Server> gui;
    aOptionsFile objects;
    aOptionsFile ext;
    std::unique_ptr<aImage> source, brush;
};

// The writer is a local and is dropped, so this only runs each helper's Save on whatever state
// loading and updating left behind.
template <class Helper>
void save(const Helper& h) {
    aPayloadWriter out;
    h.Save(out);
}

}  // namespace

int fuzz::testOne(const uint8_t* data, std::size_t size) {
    static Room room;
    // Rebuilt for each input, so item state changed by one input does not reach the next; an empty
    // options file fills the middle ini slot.
    CSpyItemManager items;
    aOptionsFile none;
    items.CreateItems(nullptr, "hall", "gamedata:_Locations/Rooms/hall/", room.objects, none, room.ext);
    items.Reset();
    // Item references inside the payload are resolved through this reader against the items just
    // created.
    const cItemRefReader refs(items);
    // The transform and the painter keep pointers to pos and scale, which stay alive because all
    // of them share this scope.
    aVector2 pos{10.0f, 5.0f}, scale{1.0f, 2.0f};
    cRoomTransform transform(&pos, &scale);

    cItemFader fader;
    cItemScroller scroller;
    cTextLabels labels;
    std::vector<CSpyItem*> list;
    std::map<std::string, std::string> names;
    std::map<std::string, CSpyItem*> map;
    cEditBoxManager boxes;
    boxes.Add(items.FindItem("A"), false);
    boxes.Add(items.FindItem("B"), false);
    cScreenInventaryPair pairs;
    cBlockPictureRenderer painter(&pos, &scale);
    // The layer rect set below matches the 16 by 16 source image.
    painter.Init(room.source.get(), room.brush.get(), 0.0f, 0.0f, 0, 255, 10.0f);
    aRect layer;
    layer.Set(0, 0, 16, 16);
    painter.SetLayerRect(layer);
    cItemsAsOne group(&transform);
    cAnimateItems pulse(&transform);
    cAutoAnimRunner runner;
    // Entries are set before Load: one naming item A and one with a null item and a negative
    // value.
    runner.m_entries = {{items.FindItem("A"), nullptr, nullptr, true, 0.5f}, {nullptr, nullptr, nullptr, false, -1.0f}};

    // Every Load reads where the previous one stopped, so the call order decides which bytes each
    // record gets.
    aPayloadReader in(data, size);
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

    aGraphServer* g = fuzz::graphics();
    g->beginScene();
    // Three frames of 0.3 seconds, 0.9 seconds in all, each drawn between beginScene and endScene.
    for (int i = 0; i < 3; ++i) {
        fader.Update(0.3f);
        scroller.Update(0.3f);
        scroller.Draw(room.hub.get(), "hall", 0xFFFFFFFFu);
        labels.Update(0.3f);
        labels.Draw();
        boxes.Update(0.3f);
        boxes.DrawCaret();
        painter.Paint(3, 4, 0.3f);
        painter.Draw(0.5f);
        group.SetZoom(1.5f, 0.5f);
        group.Render();
        pulse.Update(0.3f);
        pulse.Render();
        runner.Update(0.3f);
    }
    g->endScene();
    save(fader);
    save(scroller);
    save(labels);
    save(boxes);
    save(pairs);
    save(painter);
    save(group);
    save(pulse);
    save(runner);
    fuzz::clearLog();
    return 0;
}
