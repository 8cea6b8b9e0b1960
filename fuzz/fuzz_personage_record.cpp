// The saved records of personages: the first input byte picks the personage's, the personages
// manager's or the inventory's record, the rest is its payload; what loads is saved again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Personages/CPersonagesManager.h"
#include "fuzz_support.h"
#include "util/a_payload.h"

int fuzz::testOne(const uint8_t* data, std::size_t size) {
    static bool ready = (fuzz::init(), true);
    (void)ready;
    if (size == 0) return 0;
    CPersonagesManager manager;
    CPersonage& p = manager.AddPersonage("Anna");
    manager.AddPersonage("Bob");
    p.GetItemInfos()[CItemKey("hall", "CUP")].about = "A";
    p.GetRoomInfos()["hall"].findList = {CFindItemsGroup("CUP", 1, true)};
    manager.GetISpyPool()["hall"][1] = {CFindItemsGroup("KEY", 1, true)};
    aPayloadReader in(data + 1, size - 1);
    aPayloadWriter out;
    switch (data[0] % 3) {
    case 0:
        p.LoadBlock(in);
        p.IsItemActive(CItemKey("hall", "CUP"));
        p.IsRoomFindListDone("hall");
        p.SaveBlock(out);
        break;
    case 1:
        manager.LoadBlock(in);
        manager.SaveBlock(out);
        break;
    default:
        p.GetInventory().Init("Anna", nullptr, nullptr);
        p.GetInventory().LoadBlock(in);
        p.GetInventory().SaveBlock(out);
        break;
    }
    fuzz::clearLog();
    return 0;
}
