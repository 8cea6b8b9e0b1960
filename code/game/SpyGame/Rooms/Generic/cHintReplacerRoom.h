#pragma once

#include <map>
#include <string>

#include "Rooms/Base/CRoomBase.h"

// A room whose quest-item hints on listed items point at other items instead: [HintsReplaceList]
// of "room_ext.ini" maps an item name to the name of the item hinted in its place. A replacement
// that names no item of the room is logged and dropped when the room is initialised, so a hint
// never points at nothing.
class cHintReplacerRoom : public CRoomBase {
public:
    cHintReplacerRoom();
    ~cHintReplacerRoom() override = default;

    static const char* GetClassStaticName() { return "HintReplacerRoom"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void UpdateHints() override;

    const std::map<std::string, std::string>& GetReplacements() const { return m_replacements; }

private:
    std::map<std::string, std::string> m_replacements;
};
