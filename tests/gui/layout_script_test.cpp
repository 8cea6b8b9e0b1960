/*
 * Tests how GUI layout scripts are parsed into the widget tree and into the server's named tables
 * of fonts, regions, styles, templates and cursors. Each test gives script text to the fixture's
 * server through load, or a path through Load. It then compares the tree, rendered by dump as one
 * indented line per widget, with expected text, and checks the fixture's log for the lines the
 * parser writes on duplicate names, missing names and bad values. writeRegion puts a small bitmap
 * in the fixture's folder for region entries to read. Later tests cover refused paths, a leading
 * byte order mark, fonts read on first use, bool words, localised text, Initialize order and
 * animated cursors chosen by hover.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui_mouse_cursor.h"
#include "gui_region.h"
#include "gui_style.h"
#include "gui_test_support.h"
#include "gui_window.h"
#include "util/a_file.h"
#include "util/a_locale_server.h"

using namespace guitest;
using GUI::Widget;

namespace {

// Fixture that adds a textual dump of the widget tree and a bitmap writer to GuiFixture's server,
// folder and log.
class LayoutScriptTest : public GuiFixture {
protected:
    // One line per widget below the root, indented by depth.
    std::string dump() const {
        std::string out;
        // Starts from the root's children, so the root itself never appears and top-level widgets
        // sit at depth 0.
        for (Widget* child : server->GetRoot()->GetChildren()) dumpWidget(child, 0, out);
        return out;
    }
    void dumpWidget(const Widget* w, int depth, std::string& out) const {
        const aRect r = w->GetAreaRect();
        // The two align values are written side by side with no separator, so horizontal 2 and
        // vertical 2 read as "align 22".
        out += std::string(depth * 2, ' ') + w->GetTypeName() + " " + w->GetName() + " " + std::to_string(r.x) + "," +
               std::to_string(r.y) + " " + std::to_string(w->GetWidth()) + "x" + std::to_string(w->GetHeight()) +
               " align " + std::to_string(w->GetHorizontalAlign()) + std::to_string(w->GetVerticalAlign());
        // Optional fields appear only when they differ from the plain case (zero tag, empty text,
        // visible, enabled, no region, no hotkey, the "default" cursor), which keeps expected
        // lines short.
        if (w->GetTag() != 0) out += " tag=" + std::to_string(w->GetTag());
        if (!w->GetText().empty()) out += " text='" + string_wideToUtf8(w->GetText()) + "'";
        if (!w->IsVisible(true)) out += " hidden";
        if (!w->IsEnabled(true)) out += " disabled";
        if (w->GetRegion() != nullptr) out += " region";
        if (w->GetHotkeyKey() != 0) {
            out += " hotkey=" + std::to_string(w->GetHotkeyKey()) + "/" + std::to_string(w->GetHotkeyModifiers());
        }
        if (w->GetCursorName() != "default") out += " cursor=" + w->GetCursorName();
        // Normal style and drag exist only on windows, so they are printed only when the widget
        // really is a GUI::Window.
        if (const auto* win = dynamic_cast<const GUI::Window*>(w)) {
            if (win->GetNormalStyle() != nullptr) out += " normal";
            if (win->GetDragEnabled()) out += " drag";
        }
        out += "\n";
        // Children follow their parent, two more spaces deep, in the order GetChildren returns
        // them.
        for (const Widget* c : w->GetChildren()) dumpWidget(c, depth + 1, out);
    }

    // A 1-bit bitmap of 8 x 2 pixels in the folder.
    void writeRegion(const std::string& name) {
        // Header and pixel bytes are set one by one; every byte not set stays zero.
        std::string bmp(62 + 8, '\0');
        bmp[0] = 'B';
        bmp[1] = 'M';
        bmp[10] = 62;
        bmp[14] = 40;
        bmp[18] = 8;
        bmp[22] = 2;
        bmp[26] = 1;
        bmp[28] = 1;
        bmp[58] = bmp[59] = bmp[60] = static_cast<char>(0xff);  // palette: black, white
        bmp[62] = static_cast<char>(0xf0);
        bmp[66] = static_cast<char>(0x0f);
        // Binary mode keeps every byte as set on its way to disk.
        std::ofstream(dir.folder() + name, std::ios::binary) << bmp;
    }
};

}  // namespace

TEST_F(LayoutScriptTest, ScriptsBuildTheTreeAndTheNamedTables) {
    addImage("frame", 90, 60);
    writeRegion("round.bmp");
    const std::string f = "home:";
    // One script covers every section kind, with duplicate names that differ only in case and
    // sections with no name. Lookups ignore case, the first entry of a name stays and a later one
    // is only logged. $WIDTH$ in template big is replaced by the #define, giving the 300-pixel
    // width in the dump.
    server->load(
        "#define WIDTH \"300\"\n"
        "fontlist\n{\n  sys " + f + "sys.ini\n  SYS " + f + "other.ini\n  lonely\n}\n"
        "regionlist\n{\n  round " + f + "round.bmp\n  broken " + f + "missing.bmp\n  ROUND " + f + "round.bmp\n}\n"
        "style frame\n{\n  Image frame\n  AutoSlice all\n  EdgeGlobal tile\n  FillType stretch\n}\n"
        "style Frame\n{\n  Image other\n}\n"
        "style\n{\n}\n"
        "template base\n{\n  AreaRect 1 2 3 4\n  Tag 1\n  Text from   base\n  VerticalAlign bottom\n}\n"
        "template big\n{\n  AreaRect 0 0 $WIDTH$ 100\n  Tag 2\n}\n"
        "template BASE\n{\n  Tag 5\n}\n"
        "template\n{\n}\n"
        "cursor hand\n{\n  HotSpot 3 4\n}\n"
        "cursor Hand\n{\n}\n"
        "cursor\n{\n}\n"
        "window dlg <base> <big>\n{\n"
        "  Tag 7\n"
        "  HorizontalAlign RIGHT\n"
        "  NormalStyle frame\n"
        "  Drag 1\n"
        "  Font SYS\n"
        "  widget\n  {\n    AreaRect 5 5 10 10\n    Region round\n    Cursor hand\n  }\n"
        "  gauge\n  {\n    widget inner\n    {\n    }\n  }\n"
        "  widget x <big> big <>\n  {\n    Visible 0\n    Hotkey ctrl|s\n  }\n"
        "  fontlist\n  {\n  }\n"
        "}\n",
        "one.agui");
    // Unnamed widgets here continue the auto numbering of the first script, and an unknown class
    // drops its whole subtree, so 'lost' is never tried.
    server->load(
        "Widget\n{\n  AreaRect 1 1 2 2\n  Enabled 0\n  Text \"two  words\"\n}\n"
        "nosuchclass named <base>\n{\n  widget lost\n  {\n  }\n}\n",
        "two.agui");

    // dlg takes AreaRect from big, applied after base, so 0,0 300x100 replaces 1,2 3x4, and its
    // own Tag 7 overrides both templates. The unquoted 'from   base' has its blanks collapsed
    // while the quoted 'two  words' keeps both. Numbers 0001 and 0003 went to the gauge and
    // fontlist children that failed, so the built widgets are 0000, 0002 and 0004.
    EXPECT_EQ(dump(),
              "Window dlg 0,0 300x100 align 22 tag=7 text='from base' normal drag\n"
              "  Widget auto0000 5,5 10x10 align 00 region cursor=hand\n"
              "  Widget auto0002 0,0 300x100 align 00 tag=2 hidden hotkey=31/2\n"
              "Widget auto0004 1,1 2x2 align 00 text='two  words' disabled\n");

    for (const char* line : {
             "GUI script 'one.agui' parsing started",
             "GUI script 'one.agui' parsing finished",
             "GUI script 'two.agui' parsing started",
             "Created new Window 'dlg'",
             "Server - region with name 'ROUND' already exists",
             "Region::LoadFromBitmap - invalid bitmap file '",
             "Server - style 'Frame' already exists",
             "Server - style name not specified in section header",
             "Server - template 'BASE' already exists",
             "Server. Template name not specified section header",
             "Server - mouse cursor 'Hand' already exists",
             "Server - mouse cursor name not specified in section header",
             "WidgetFactory::NewWidget - cannot create widget 'auto0001' of unregistered class 'gauge'",
             "WidgetFactory::NewWidget - cannot create widget 'named' of unregistered class 'nosuchclass'",
             "WidgetFactory::NewWidget - cannot create widget 'auto0003' of unregistered class 'fontlist'",
             "Server - invalid template parameter 1",
             "Server - invalid template parameter 3",
             "Server - invalid template parameter 4",
         }) {
        // On failure the whole log is streamed, showing what was written instead.
        EXPECT_TRUE(logged(line)) << line << "\n" << log;
    }
    // Only template parameters 1, 3 and 4 are reported, and no line names 'inner' or 'lost', since
    // children of a widget that was not created are never built.
    EXPECT_FALSE(logged("Server - invalid template parameter 2"));
    EXPECT_FALSE(logged("'inner'"));
    EXPECT_FALSE(logged("'lost'"));

    // Named tables: the first entry of a name stays; a region whose file was refused is still there.
    GUI::Region* round = server->GetRegion("Round");
    // The mixed-case name "Round" finds the entry stored as "round".
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->GetWidth(), 8);
    // broken names a missing file, yet the entry exists with no mask, so a listed region is found
    // even when its file could not be read.
    ASSERT_NE(server->GetRegion("broken"), nullptr);
    EXPECT_FALSE(server->GetRegion("broken")->HasMask());
    GUI::Style* frame = server->GetStyle("FRAME");
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame->GetImage(), nullptr);
    EXPECT_EQ(frame->GetPart(GUI::Style::INTERIOR).width, 30);
    ASSERT_NE(server->GetMouseCursor("hand"), nullptr);
    EXPECT_EQ(server->GetMouseCursor("hand")->GetHotSpotX(), 3);
    // base keeps its four properties in script order, so index 2 is Text, stored already
    // collapsed.
    const GUI::Server::Template* base = server->GetTemplate("base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->size(), 4u);
    EXPECT_EQ((*base)[2].second, "from base");
    // The widget holds the very table entry, the same pointer GetRegion returned.
    EXPECT_EQ(server->GetRoot()->FindChild("auto0000", true)->GetRegion(), round);
    // Fonts: the first of a name stays; a line without a file is skipped; children inherit.
    aFont* sys = server->GetFont("sys");
    ASSERT_NE(sys, nullptr);
    EXPECT_TRUE(logged("Server - font with name 'SYS' already exists"));
    // auto0000 sets no font: GetFont() gives the window's sys, reached through the name SYS, while
    // GetFont(true) asks for the widget's own font, which is none.
    EXPECT_EQ(server->GetRoot()->FindChild("auto0000", true)->GetFont(), sys);
    EXPECT_EQ(server->GetRoot()->FindChild("auto0000", true)->GetFont(true), nullptr);
    // 'lonely' has no file, so it is skipped without any message naming it.
    EXPECT_FALSE(logged("font 'lonely'"));

    // Cleared so each not-found line below can only come from these lookups.
    log.clear();
    EXPECT_EQ(server->GetStyle("nope"), nullptr);
    EXPECT_EQ(server->GetRegion("nope"), nullptr);
    EXPECT_EQ(server->GetMouseCursor("nope"), nullptr);
    EXPECT_EQ(server->GetFont("nope"), nullptr);
    EXPECT_EQ(server->GetImage("nope"), nullptr);
    EXPECT_EQ(server->NewSound("nope"), nullptr);
    for (const char* line : {"Server::GetStyle - style 'nope' not found!", "Server::GetRegion - region 'nope' not found!",
                             "Server::GetMouseCursor - mouse cursor 'nope' not found!",
                             "Server::GetFont - font 'nope' not found!", "GUI::Server::GetImage - image \"nope\" not found!",
                             "Server::NewSound - sound 'nope' not found!"}) {
        EXPECT_TRUE(logged(line)) << line;
    }
    Widget w("w");
    // A missing template leaves the widget unchanged and only logs.
    server->ApplyTemplate("none", w);
    EXPECT_TRUE(logged("Server::ApplyTemplate - template 'none' not found"));
}

TEST_F(LayoutScriptTest, FontAndRegionFilesOutsideTheGameFoldersAreRefused) {
    writeRegion("round.bmp");
    std::ofstream(dir.folder() + "sys.ini", std::ios::binary) << "[General]\nFormat32 = 8888\n";
    file_forgetDiskCache();
    // The second spelling climbs out of home with .. and comes back in by the folder's own name,
    // reaching the same file as the accepted home: entry, so only the form of the path decides the
    // refusal.
    const std::string up = "home:../" + std::filesystem::path(dir.path()).filename().string() + "/";
    server->load("fontlist\n{\n  abs " + dir.folder() + "sys.ini\n  up " + up + "sys.ini\n  fine home:sys.ini\n}\n"
                 "regionlist\n{\n  abs " + dir.folder() + "round.bmp\n  up " + up + "round.bmp\n"
                 "  fine home:round.bmp\n}\n");
    EXPECT_NE(server->GetFont("fine"), nullptr);
    EXPECT_EQ(server->GetFont("abs"), nullptr);
    EXPECT_EQ(server->GetFont("up"), nullptr);
    // A refused region reads as a missing file: an empty mask under its name.
    for (const char* name : {"abs", "up"}) {
        GUI::Region* r = server->GetRegion(name);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_EQ(r->GetWidth(), 0) << name;
    }
    ASSERT_NE(server->GetRegion("fine"), nullptr);
    EXPECT_EQ(server->GetRegion("fine")->GetWidth(), 8);
    // Two fonts and two regions give four refusals; the message quotes the path as it was written.
    EXPECT_EQ(countLogged("file_isSafeDataPath. Path leaves the game folders, ignored: "), 4) << log;
    EXPECT_TRUE(logged("ignored: " + dir.folder() + "round.bmp"));
}

// A layout saved with a UTF-8 signature before its first line, as some editors save it, builds its
// first widget as one saved without: the mark is no part of the class name.
TEST_F(LayoutScriptTest, ALayoutSavedWithASignatureBuildsItsFirstWidget) {
    // The first three bytes are the UTF-8 byte order mark, written in binary so they reach the
    // file unchanged.
    std::ofstream(dir.folder() + "marked.agui", std::ios::binary)
        << "\xEF\xBB\xBFwindow first\n{\n  AreaRect 1 2 30 40\n  Text \"a b\"\n}\n"
           "widget second\n{\n  AreaRect 0 0 5 5\n}\n";
    file_forgetDiskCache();
    // Load takes a path through the file layer, while load above takes the script text itself.
    server->Load("home:marked.agui");
    EXPECT_EQ(dump(),
              "Window first 1,2 30x40 align 00 text='a b'\n"
              "Widget second 0,0 5x5 align 00\n");
    // No NewWidget line means no class name was rejected, so "window" was read without the mark.
    EXPECT_FALSE(logged("WidgetFactory::NewWidget")) << log;
}

// A listed font is read when a widget or screen first asks for it, and only then: a font of a
// screen never shown costs nothing, and a bad description is reported on first use, once.
TEST_F(LayoutScriptTest, ListedFontsAreReadWhenFirstAskedFor) {
    // Neither file exists; listing them must log nothing, since nothing is read until a lookup.
    server->load("fontlist\n{\n  unused home:unused.txt\n  late home:late.txt\n}\n");
    EXPECT_EQ(countLogged("aFont. Unknown font description"), 0) << log;
    aFont* late = server->GetFont("late");
    ASSERT_NE(late, nullptr);
    // The upper-case lookup returns the same object without reading again, so the count stays at
    // one.
    EXPECT_EQ(server->GetFont("LATE"), late);
    EXPECT_EQ(countLogged("aFont. Unknown font description"), 1) << log;
    EXPECT_TRUE(logged("late.txt"));
    EXPECT_FALSE(logged("unused.txt"));
}

// A layout's bools read the words true and false as the numbers; other text keeps the property's
// value and logs one line naming the script, the widget (and the template), the property and text.
TEST_F(LayoutScriptTest, BoolWordsReadAsNumbersAndOtherTextIsLoggedWithItsSource) {
    // frame's own Static true overrides the template's unreadable maybe, and Modal True shows the
    // words are read without regard to case. plain keeps the template's bad value and so logs it a
    // second time under its own name.
    server->load("template flat\n{\n  Static maybe\n  Modal True\n}\n"
                 "widget list\n{\n  window frame <flat>\n  {\n    Static true\n  }\n"
                 "  widget slot\n  {\n    Static yes\n    Visible FALSE\n    Enabled 0\n  }\n"
                 "  widget plain <flat>\n  {\n  }\n}\n",
                 "menu.agui");
    const Widget* frame = server->GetRoot()->FindChild("frame", true);
    const Widget* slot = server->GetRoot()->FindChild("slot", true);
    const Widget* plain = server->GetRoot()->FindChild("plain", true);
    ASSERT_TRUE(frame != nullptr && slot != nullptr && plain != nullptr);
    EXPECT_TRUE(frame->IsStatic());
    EXPECT_TRUE(frame->IsModal());
    EXPECT_FALSE(slot->IsStatic());
    EXPECT_FALSE(slot->IsVisible(true));
    EXPECT_FALSE(slot->IsEnabled(true));
    EXPECT_FALSE(plain->IsStatic());
    EXPECT_TRUE(plain->IsModal());
    // Three lines: maybe through flat for frame and for plain, and yes in slot.
    EXPECT_EQ(countLogged("is no bool"), 3) << log;
    EXPECT_TRUE(logged("GUI script 'menu.agui', widget 'frame', template 'flat': property 'Static' = 'maybe' is no "
                       "bool (true, false, 1 or 0): it keeps its value"))
        << log;
    EXPECT_TRUE(logged("GUI script 'menu.agui', widget 'plain', template 'flat': property 'Static' = 'maybe'")) << log;
    EXPECT_TRUE(logged("GUI script 'menu.agui', widget 'slot': property 'Static' = 'yes' is no bool")) << log;
}

TEST_F(LayoutScriptTest, TextValuesAreLocalisedKeysOrThemselves) {
    aLocaleServer texts;
    // The global points at a local object, so it is set back to null right after the load, before
    // texts goes out of scope.
    g_localeServer = &texts;
    const std::string file = "app_name \"Zentha \xC3\xA9\"\n";
    texts.parseText(file.c_str(), file.size(), "Main.txt");
    server->load("widget aa\n{\n  Text app_name\n}\nwidget bb\n{\n  Text no_key\n}\n");
    g_localeServer = nullptr;
    // app_name is a key and becomes its translated string; no_key is not, so the raw text stands.
    EXPECT_EQ(server->GetRoot()->FindChild("aa", false)->GetText(), u"Zentha \u00e9");
    EXPECT_EQ(server->GetRoot()->FindChild("bb", false)->GetText(), u"no_key");
}

TEST_F(LayoutScriptTest, InitializeWalksEveryWidgetOnceRootFirstLastCreatedFirst) {
    // Each Probe appends its name after the base Initialize, so order records the visiting order.
    struct Probe : Widget {
        using Widget::Widget;
        void Initialize() override {
            Widget::Initialize();
            order->push_back(GetName());
        }
        std::vector<std::string>* order = nullptr;
    };
    std::vector<std::string> order;
    // Widgets made by code belong to the test; they are detached before the server goes.
    std::vector<std::unique_ptr<Probe>> probes;
    auto make = [&](const char* name, Widget* parent) {
        probes.push_back(std::make_unique<Probe>(name));
        probes.back()->order = &order;
        parent->AddChild(probes.back().get());
        return probes.back().get();
    };
    // a is built under the root with a1 then a2, then b with b1; the expected order shows each
    // child list walked newest first, every parent before its children.
    Widget* a = make("a", server->GetRoot());
    make("a1", a);
    make("a2", a);
    Widget* b = make("b", server->GetRoot());
    make("b1", b);
    server->InitializeWidgets();
    EXPECT_EQ(order, (std::vector<std::string>{"b", "b1", "a", "a2", "a1"}));
}

TEST_F(LayoutScriptTest, CursorsAnimateTheirFramesAndTheHoveredWidgetPicksOne) {
    // 128 x 32 leaves room for four 32 x 32 frames in a row.
    addImage("arrows", 128, 32);
    server->load(
        "cursor hand\n{\n  Image arrows\n  FrameSize 32 32\n  NumFrames 4\n  FPS 10\n  HotSpot 3 4\n}\n"
        "cursor still\n{\n  Image arrows\n  FrameSize 32 32\n  FPS 0\n}\n"
        "cursor backwards\n{\n  Image arrows\n  ImageRect 64 0 64 32\n  FrameSize 32 32\n  NumFrames 2\n  FPS -5\n}\n"
        "cursor bare\n{\n  HotSpot 1 1\n}\n"
        "cursor huge\n{\n  Image arrows\n  FrameSize 1e30 32\n  HotSpot 1e30 -1e30\n}\n"
        "widget link\n{\n  AreaRect 0 0 100 100\n  Cursor hand\n}\n"
        "widget plain\n{\n  AreaRect 200 0 100 100\n  Cursor bare\n}\n"
        "widget other\n{\n  AreaRect 400 0 100 100\n  Cursor nosuch\n}\n");
    GUI::MouseCursor* hand = server->GetMouseCursor("hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->GetFrameCount(), 4);
    // FPS 10 gives a frame time of 1 / 10 = 0.1 seconds.
    EXPECT_FLOAT_EQ(hand->GetFrames().getFrameTime(), 0.1f);
    EXPECT_EQ(hand->GetFrames().getFrameWidth(), 32);
    EXPECT_EQ(hand->GetHotSpotX(), 3);
    EXPECT_EQ(hand->GetHotSpotY(), 4);
    // A frame rate of 0 or less keeps the default of 40 frames a second.
    EXPECT_EQ(server->GetMouseCursor("still")->GetFrameCount(), 1);
    EXPECT_FLOAT_EQ(server->GetMouseCursor("still")->GetFrames().getFrameTime(), 1.0f / 40.0f);
    EXPECT_FLOAT_EQ(server->GetMouseCursor("backwards")->GetFrames().getFrameTime(), 1.0f / 40.0f);
    // ImageRect starts the frames at x 64, so the first frame of backwards is 64,0 32x32.
    EXPECT_EQ(server->GetMouseCursor("backwards")->GetFrames().getCurrentFrame()->rect, (aRect{64, 0, 32, 32}));
    // bare has no image and huge's 1e30 frame width cannot fit, so neither has a frame; huge's
    // out-of-range hot spot reads as 0.
    EXPECT_EQ(server->GetMouseCursor("bare")->GetFrameCount(), 0);
    EXPECT_EQ(server->GetMouseCursor("huge")->GetFrameCount(), 0);
    EXPECT_EQ(server->GetMouseCursor("huge")->GetHotSpotX(), 0);
    server->InitializeWidgets();

    // Moves the pointer and runs one frame, which is when the server picks the hovered widget's
    // cursor.
    auto at = [&](int x, int y) {
        moveTo(x, y);
        frame();
    };
    at(10, 10);
    EXPECT_TRUE(hand->IsShown());
    EXPECT_EQ(input->getCursorImage(), &hand->GetFrames());
    EXPECT_EQ(input->getHotSpotX(), 3);
    EXPECT_EQ(input->getHotSpotY(), 4);
    // Changing the hot spot of the shown cursor reaches the input server at once, without another
    // frame.
    hand->SetHotSpot(5, 6);
    EXPECT_EQ(input->getHotSpotX(), 5);
    // Without frames a cursor shows the system arrow.
    at(210, 10);
    EXPECT_FALSE(hand->IsShown());
    EXPECT_EQ(input->getCursorImage(), nullptr);
    EXPECT_EQ(input->getSystemCursor(), platform::CURSOR_ARROW);
    EXPECT_EQ(server->GetShownCursor(), server->GetMouseCursor("bare"));
    // An unknown name keeps the cursor and is reported once.
    at(410, 10);
    at(411, 10);
    EXPECT_EQ(server->GetShownCursor(), server->GetMouseCursor("bare"));
    EXPECT_EQ(countLogged("Server::GetMouseCursor - mouse cursor 'nosuch' not found!"), 1);
    at(10, 10);
    EXPECT_EQ(input->getCursorImage(), &hand->GetFrames());
    // The server gives the input server no frames that go with it.
    server.reset();
    EXPECT_EQ(input->getCursorImage(), nullptr);
}
