#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dialogs {

// The first participant, in list order, whose page text "<exchange>_<participant>_<page>" exists in
// the group; its key goes to `key`. Null when nobody has that page.
const std::string* FindPageOwner(const std::string& exchange, const std::string& group,
                                 const std::vector<std::string>& participants, int32_t page, std::string& key);

}  // namespace dialogs
