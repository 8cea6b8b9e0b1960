/*
 * Writes the shared log line about room settings, naming the function and the room.
 */
#include "Rooms/Generic/cGenericRooms.h"

#include "util/a_log.h"

namespace genericrooms {

void LogRoom(const char* function, const std::string& room, const std::string& text) {
    log_printf("%s(). Room '%s', %s", function, room.c_str(), text.c_str());
}

}  // namespace genericrooms
