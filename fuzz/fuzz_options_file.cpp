// Options files with includes: the input is the file's text; parts after "\n====\n" lines are the
// files "inc1.ini" and "sub/inc2.ini" it may include ("home:inc1.ini", "gamedata:sub/inc2.ini").
// Every section and key is read back through the typed getters.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "util/a_options_file.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::clearLog();
    const std::vector<std::string_view> parts = fuzz::splitParts(data, size, 3);
    fuzz::putParts(parts, {"inc1.ini", "sub/inc2.ini"});

    aOptionsFile file;
    file.loadFromMemory(parts[0].data(), parts[0].size(), "home:fuzz.ini");

    std::vector<std::string> list;
    std::vector<int32_t> ints;
    for (file.firstSection(); !file.isSectionEnd(); file.nextSection()) {
        const std::string section = file.getSectionName();
        for (bool more = file.firstKey(); more && !file.isKeyEnd(); more = file.nextKey()) {
            const std::string key = file.getKeyName();
            (void)file.getKeyValue();
            (void)file.getKeyInt(key);
            (void)file.getKeyBoolDef(key, true);
            (void)file.GetFloat(key, 0.5f);
            list.clear();
            file.getKeyList(key, list);
            ints.clear();
            file.getKeyIntList(key, ints);
            (void)file.hasSectionKey(section, key);
            (void)file.getSectionKeyInt(section, key);
        }
    }
    file.selectSection("Main");
    (void)file.getKeyDef("Name", "none");
    file.setSectionKey("Main", "Name", "value");
    return 0;
}
