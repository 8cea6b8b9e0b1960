#include "gallery_by_hand.h"
#include "playthrough_steps.h"

namespace playthrough {

const std::vector<HandPlayedRoom>& handPlayedLockers() {
    static const std::vector<HandPlayedRoom> rows = {};
    return rows;
}

}  // namespace playthrough
