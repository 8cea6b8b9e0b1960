#include "items/CSpyItemDoor.h"

#include "util/a_options_file.h"

void CSpyItemDoor::OneTimeInit(aOptionsFile& reader) {
    CSpyItem::OneTimeInit(reader);
    m_useRoom = reader.getKey("UseRoom");
    m_configHighlightOnMouseHover = true;
}
