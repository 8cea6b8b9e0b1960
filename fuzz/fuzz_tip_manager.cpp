// The tip manager's tips file and save block: the input is a "tips.ini" text, read by the manager
// over a small balloon layout; the part after a "\n====\n" line is a saved "<tip_manager>" block,
// loaded into the tips read. A few tips are then asked for, shown, clicked away and saved again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Dialogs/CTipManager.h"
#include "fuzz_support.h"
#include "gui_names.h"
#include "gui_server.h"
#include "gui_widget.h"
#include "util/a_payload.h"
#include "util/a_save_load.h"

namespace {

const char* const kLayout =
    "window ToolTip\n{\n  AreaRect 0 0 1024 768\n"
    "  window balloon\n  {\n    AreaRect 20 30 200 60\n"
    "    statictext text\n    {\n      AreaRect 10 8 180 20\n    }\n"
    "    widget close\n    {\n      AreaRect 180 0 16 16\n    }\n"
    "    widget dont_show\n    {\n      AreaRect 10 6 16 16\n    }\n  }\n}\n";

}  // namespace

int fuzz::testOne(const uint8_t* data, std::size_t size) {
    fuzz::init();
    fuzz::initGraphics();
    fuzz::clearLog();
    const std::vector<std::string_view> parts = fuzz::splitParts(data, size, 2);
    fuzz::putFile("tips.ini", parts[0]);
    {
        GUI::Server server(&fuzz::pictures(), nullptr);
        server.LoadText(kLayout, std::char_traits<char>::length(kLayout), "gui:tips.agui");
        server.InitializeWidgets();
        CTipManager tips;
        tips.Init("gamedata:tips.ini");
        tips.ResetCounters(true);
        if (parts.size() > 1) {
            SaveLoadSystem system;
            aPayloadReader in(reinterpret_cast<const uint8_t*>(parts[1].data()), parts[1].size());
            tips.LoadSelf(system, in);
        }
        int asked = 0;
        for (const auto& entry : tips.GetTips()) {
            if (++asked > 8) break;
            const std::string name = entry.first;
            tips.TryShowTip(name, -1, -1, u"");
            for (int i = 0; i < 3; ++i) tips.Update(0.3f);
            GUI::Widget* balloon = server.GetRoot()->FindChild("balloon", true);
            if (balloon != nullptr) {
                GUI::MouseEventArgs args(balloon);
                balloon->LaunchEvent(GUI::EventName::Click, args);
            }
            tips.Update(0.3f);
        }
        tips.OnLevelChange();
        tips.ShowUserTip(u"user", 600, 500, -1, -1, 2);
        tips.Update(0.1f);
        SaveLoadSystem system;
        aPayloadWriter out;
        tips.SaveSelf(system, out);
    }
    return 0;
}
