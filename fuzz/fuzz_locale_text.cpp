// Localised text files: the input is a text file of root "language:" (group from nothing), read from
// memory and, as "language:Text/Fuzz.txt", from the file layer and unloaded again. The part after a
// "\n====\n" line is the file "Text/value.txt" that a line `key file,"value.txt"` takes its text from.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "util/a_locale_server.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init({"language"});
    fuzz::clearLog();
    const std::vector<std::string_view> parts = fuzz::splitParts(data, size, 2);
    fuzz::putParts(parts, {"language/Text/value.txt"});

    aLocaleServer server;
    server.parseText(parts[0].data(), parts[0].size(), "language:Text/Main.txt", "room");
    (void)server.getString("app_name", "room");
    (void)server.findString("key");

    fuzz::putFile("language/Text/Fuzz.txt", parts[0]);
    server.loadFile("language:Text/Fuzz.txt");
    (void)server.getString("app_name");
    server.unloadFile("language:Text/Fuzz.txt");
    return 0;
}
