// Line lists: the input is the text; every line is walked with the cursor.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "util/a_string_list.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::clearLog();
    aStringList list;
    list.ParseText(reinterpret_cast<const char*>(data), size);
    size_t total = 0;
    for (list.First(); !list.IsEnd(); list.Next()) {
        const std::string& line = list.GetLine();
        // Lines are never empty and never longer than the limit.
        if (line.empty() || line.size() > aStringList::MAX_LINE) __builtin_trap();
        total += line.size();
    }
    if (total > size) __builtin_trap();
    (void)list.GetCount();
    return 0;
}
