/*
 * Fills the record that CMakeCaseTarrow passes to the shared case-building room.
 */
#include "Rooms/Puzzles/MakeCaseTarrow.h"

// Sounds pair with table items by index, and a placed piece stays in the hint cycle.
const CMakeCase::Twin CMakeCaseTarrow::kTwin = {
    "CMakeCaseTarrow",
    {"SWEATSHIRT", "MAGAZINE", "NOTE", "NEWSPAPER", "MSG"},
    {"mc_jacket", "mc_magazine", "mc_letter", "mc_newspaper", "mc_card"},
    {"MSG", "MAGAZINE", "NEWSPAPER", "NOTE", "SWEATSHIRT"},
    {"MSG", "NOTE", "SWEATSHIRT", "NEWSPAPER", "MAGAZINE"},
    false,
};
