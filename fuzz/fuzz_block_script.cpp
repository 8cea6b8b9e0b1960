// Block scripts with "#define", "#include" and "$name$": the input is the script; parts after
// "\n====\n" lines are the files "inc1.agui" and "sub/inc2.agui" it may include
// ("home:inc1.agui", "gui:sub/inc2.agui"). A header whose first token is "skip" skips its section.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "util/a_script_loader.h"

namespace {

class Loader : public aScriptLoader {
protected:
    int32_t BeginSection(int32_t parent, const Tokens& tokens) override {
        if (!tokens.empty() && tokens[0] == "skip") return 0;
        m_bytes += parent;
        return ++m_next;
    }
    void EndSection(int32_t section) override { m_bytes += section; }
    void ParseLine(int32_t section, const Tokens& tokens) override {
        for (const std::string& t : tokens) m_bytes += t.size() + static_cast<size_t>(section);
    }

private:
    int32_t m_next = 0;
    size_t m_bytes = 0;
};

}  // namespace

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init({"gui"});
    fuzz::clearLog();
    const std::vector<std::string_view> parts = fuzz::splitParts(data, size, 3);
    fuzz::putParts(parts, {"inc1.agui", "gui/sub/inc2.agui"});
    Loader loader;
    loader.LoadText(parts[0].data(), parts[0].size(), "home:fuzz.agui");
    return 0;
}
