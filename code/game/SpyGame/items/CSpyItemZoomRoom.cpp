#include "items/CSpyItemZoomRoom.h"

#include "util/a_options_file.h"

void CSpyItemZoomRoom::OneTimeInit(aOptionsFile& reader) {
    CSpyItem::OneTimeInit(reader);
    m_useRoom = reader.getKey("UseRoom");
    m_configMagicStars = true;
    m_configHighlightOnMouseHover = true;
}
