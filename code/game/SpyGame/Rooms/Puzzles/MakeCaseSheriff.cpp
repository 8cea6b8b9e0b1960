/*
 * Fills the record that CMakeCaseSheriff passes to the shared case-building room.
 */
#include "Rooms/Puzzles/MakeCaseSheriff.h"

// Sounds pair with table items by index, and a placed piece leaves the hint cycle.
const CMakeCase::Twin CMakeCaseSheriff::kTwin = {
    "CMakeCaseSheriff",
    {"REPORT", "BOTTLE", "PHONE", "LETTER", "PHOTO"},
    {"evidence_put_on_report", "evidence_put_on_bottle", "evidence_put_on_mobile", "evidence_put_on_letter", "evidence_put_on_photo"},
    {"BOTTLE", "LETTER", "PHONE", "PHOTO", "REPORT"},
    {"LETTER", "PHONE", "PHOTO", "REPORT", "BOTTLE"},
    true,
};
