#include "items/CSpyItemDoor.h"

#include "util/a_options_file.h"

void CSpyItemDoor::OneTimeInit(aOptionsFile& reader) {
    CSpyItem::OneTimeInit(reader);
    // Read and checked with the files: a missing one was told there.
    m_useRoom = reader.getKeyDef("UseRoom", "");
    m_configHighlightOnMouseHover = true;
}
