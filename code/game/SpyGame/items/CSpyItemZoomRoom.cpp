#include "items/CSpyItemZoomRoom.h"

#include "util/a_options_file.h"

void CSpyItemZoomRoom::OneTimeInit(aOptionsFile& reader) {
    CSpyItem::OneTimeInit(reader);
    // Read and checked with the files: a missing one was told there.
    m_useRoom = reader.getKeyDef("UseRoom", "");
    m_configMagicStars = true;
    m_configHighlightOnMouseHover = true;
}
