/*
 * Saves a room's item list, name map and item map to a payload writer by handing each to the
 * matching itemrefs writer.
 */
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cItemRefs.h"

void CRoomBase::SaveItemList(aPayloadWriter& out, const std::vector<CSpyItem*>& items) {
    itemrefs::WriteItemList(out, items);
}

void CRoomBase::SaveNameMap(aPayloadWriter& out, const std::map<std::string, std::string>& map) {
    itemrefs::WriteNameMap(out, map);
}

void CRoomBase::SaveItemMap(aPayloadWriter& out, const std::map<std::string, CSpyItem*>& map) {
    itemrefs::WriteItemMap(out, map);
}
