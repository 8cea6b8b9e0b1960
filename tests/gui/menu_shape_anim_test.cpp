/*
 * Tests menu widget type names and kinds, how shape widgets turn their area, fill and pen into
 * primitives, and how static animations read frame counts, start frames and frame sizes.
 * ShapeRecorder stands in for the graphics device and turns each primitive into one line of
 * geometry and colour, which the shape test compares whole. The fixture installs that recorder
 * before a script is loaded, then looks widgets up by name from the server's root.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gui_menu.h"
#include "gui_shape.h"
#include "gui_static_anim.h"
#include "gui_test_support.h"
#include "gui_widget_factory.h"

using namespace guitest;

namespace {

// Filled rectangles, ellipses and rings as their geometry, from the primitives' vertices.
class ShapeRecorder : public platform::RecordingDevice {
public:
    ShapeRecorder() : RecordingDevice(1024, 768) {}
    // Each call adds exactly one line to shapes. A two-triangle strip is read as an axis-aligned
    // rect; any other primitive is measured by the bounds of its vertices.
    void drawPrimitive(platform::Primitive type, const platform::PrimVertex* v, int count) override {
        char line[160];
        if (type == platform::Primitive::TriangleStrip && count == 2) {
            // Vertex 0 is one corner and vertex 3 the opposite one, so their difference gives the
            // width and height.
            std::snprintf(line, sizeof line, "rect %g,%g %gx%g %08x", v[0].x, v[0].y, v[3].x - v[0].x, v[3].y - v[0].y,
                          v[0].color);
        } else {
            // A strip or fan of count triangles has count + 2 vertices, and the loop below reads
            // that many.
            const int n = type == platform::Primitive::TriangleFan ? count + 2 : count + 2;
            float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
            for (int i = 0; i < n; ++i) {
                minX = std::min(minX, v[i].x), maxX = std::max(maxX, v[i].x);
                minY = std::min(minY, v[i].y), maxY = std::max(maxY, v[i].y);
            }
            // The centre is the rounded midpoint of the bounds, and each radius below is the
            // rounded distance from it to the maximum edge.
            const float cx = std::round((minX + maxX) / 2), cy = std::round((minY + maxY) / 2);
            if (type == platform::Primitive::TriangleFan) {
                std::snprintf(line, sizeof line, "ellipse %g,%g %gx%g %08x", cx, cy, std::round(maxX - cx),
                              std::round(maxY - cy), v[0].color);
            } else {
                // A ring alternates outer and inner rim points.
                float inX = 0, inY = 0;
                // Only odd-indexed points are inner rim points. For AreaRect 0 0 100 50 with
                // PenWidth 5, the centre is 50,25, the outer radii are 50x25 and the inner radii
                // 45x20.
                for (int i = 1; i < n; i += 2) {
                    inX = std::max(inX, std::fabs(v[i].x - cx));
                    inY = std::max(inY, std::fabs(v[i].y - cy));
                }
                std::snprintf(line, sizeof line, "ring %g,%g %gx%g..%gx%g %08x", cx, cy, std::round(inX), std::round(inY),
                              std::round(maxX - cx), std::round(maxY - cy), v[0].color);
            }
        }
        shapes.push_back(line);
    }
    // Lines stay in draw order and accumulate across draws, so the tests clear this list between
    // widgets.
    std::vector<std::string> shapes;
};

class MenuShapeAnimTest : public GuiFixture {
protected:
    // The returned pointer stays owned by the new graphics server and is only valid while graphics
    // holds it.
    ShapeRecorder* useShapeRecorder() {
        auto device = std::make_unique<ShapeRecorder>();
        ShapeRecorder* r = device.get();
        graphics.reset();
        graphics = std::make_unique<aGraphServer>(std::move(device), 1024, 768, false, true, true);
        return r;
    }
    // The search reaches nested widgets, as the label inside the menu item is found.
    GUI::Widget* find(const char* name) { return server->GetRoot()->FindChild(name, true); }
};

TEST_F(MenuShapeAnimTest, MenuTypeNames) {
    server->load(
        "mainmenu bar\n{\n}\npopupmenu pop\n{\n  menuitem item\n  {\n    widget label\n    {\n    }\n  }\n}\n"
        "tooltip tip\n{\n}\n");
    struct Case {
        const char* name;
        const char* type;
        std::vector<const char*> kinds;
        std::vector<const char*> notKinds;
    };
    // IsKindOf matches case-sensitively: bar is not of kind "menubase". None of these widgets
    // counts as a "Widget".
    const Case cases[] = {
        {"bar", "MainMenu", {"MainMenu", "MenuBase"}, {"PopupMenu", "Widget", "menubase"}},
        {"pop", "PopupMenu", {"PopupMenu", "MenuBase"}, {"MainMenu", "Widget"}},
        {"item", "MenuItem", {"MenuItem"}, {"MenuBase", "Widget"}},
        {"tip", "Tooltip", {"Tooltip"}, {"Widget"}},
    };
    for (const Case& c : cases) {
        GUI::Widget* w = find(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_STREQ(w->GetTypeName(), c.type);
        for (const char* k : c.kinds) EXPECT_TRUE(w->IsKindOf(k)) << c.name << " " << k;
        for (const char* k : c.notKinds) EXPECT_FALSE(w->IsKindOf(k)) << c.name << " " << k;
    }
    EXPECT_NE(find("label"), nullptr);
    // The lowercase base name has no factory entry, so a script cannot create it.
    EXPECT_FALSE(GUI::WidgetFactory::GetInstance().IsRegistered("menubase"));
}

TEST_F(MenuShapeAnimTest, ShapesDrawFillThenPen) {
    ShapeRecorder* r = useShapeRecorder();
    server->load(
        "shape box\n{\n  AreaRect 10 20 100 50\n}\n"
        "shape clear\n{\n  AreaRect 10 20 100 50\n  FillColor 00FF0000\n  PenColor FF00FF00\n  PenWidth 2\n}\n"
        "shape oval\n{\n  AreaRect 0 0 100 50\n  ShapeStyle Ellipse\n  PenWidth 5\n  FillColor 80FF0000\n}\n");
    find("box")->Draw();
    // Default box: the white fill is inset by the 1-pixel pen to 11,21 98x48, then the left, top,
    // right and bottom edges follow. The right edge is at 10+100-1 = 109 and the bottom at 20+50-1
    // = 69.
    EXPECT_EQ(r->shapes, (std::vector<std::string>{"rect 11,21 98x48 ffffffff", "rect 10,20 1x50 ffffffff",
                                                    "rect 10,20 100x1 ffffffff", "rect 109,20 1x50 ffffffff",
                                                    "rect 10,69 100x1 ffffffff"}));
    r->shapes.clear();
    find("clear")->Draw();
    // The fill has alpha 00, so no fill rect is drawn. The 2-pixel pen puts the right edge at
    // 10+100-2 = 108 and the bottom edge at 68.
    EXPECT_EQ(r->shapes, (std::vector<std::string>{"rect 10,20 2x50 ff00ff00", "rect 10,20 100x2 ff00ff00",
                                                    "rect 108,20 2x50 ff00ff00", "rect 10,68 100x2 ff00ff00"}));
    r->shapes.clear();
    find("oval")->Draw();
    // The fill ellipse shrinks by PenWidth 5 from radii 50x25 to 45x20, and the pen is a ring
    // between the two.
    EXPECT_EQ(r->shapes, (std::vector<std::string>{"ellipse 50,25 45x20 80ff0000", "ring 50,25 45x20..50x25 ffffffff"}));
}

TEST_F(MenuShapeAnimTest, StaticAnimation) {
    addImage("strip", 40, 10);
    server->load(
        "staticanim anim\n{\n  AreaRect 0 0 20 20\n  AnimType pingpong noloop\n  NumFrames 4\n  FrameSize 10 10\n"
        "  NormalImage strip\n  StartFrame 2\n  Color FF00FF00\n}\n"
        "staticanim zero\n{\n  NumFrames 0\n  FrameSize 10 10\n  NormalImage strip\n}\n"
        "staticanim negative\n{\n  NumFrames -3\n  FrameSize 10 10\n  NormalImage strip\n  AreaRect 0 0 0 0\n}\n");
    auto* a = dynamic_cast<GUI::StaticAnim*>(find("anim"));
    ASSERT_NE(a, nullptr);
    // The flag value for "pingpong noloop" is compared as stored.
    EXPECT_EQ(a->GetNormalAnim().getInitialFlags(), 4u);
    EXPECT_EQ(a->GetNormalAnim().getFrame(), 2);
    EXPECT_EQ(a->GetNormalAnim().getFrameCount(), 4);
    for (const char* name : {"zero", "negative"}) {
        auto* w = dynamic_cast<GUI::StaticAnim*>(find(name));
        ASSERT_NE(w, nullptr);
        // Frame counts of 0 or below are raised to one frame, shown at frame 0.
        EXPECT_EQ(w->GetNormalAnim().getFrameCount(), 1) << name;
        EXPECT_EQ(w->GetNormalAnim().getFrame(), 0) << name;
    }
    // A width and height of 0 take the frame's.
    EXPECT_EQ(find("negative")->GetWidth(), 10);
    EXPECT_EQ(find("negative")->GetHeight(), 10);

    // Disabled without a disabled image: the normal animation, in its own colour, at the widget alpha.
    a->SetEnabled(false);
    a->SetAlpha(0.5f);
    rec->calls.clear();
    a->Draw();
    const auto lines = rec->lines({"draw"});
    ASSERT_EQ(lines.size(), 1u);
    // Frame 2 of 10-pixel frames starts at source x 20, drawn into the 20x20 area. Alpha 0xff
    // times 0.5 gives 0x80 on the colour FF00FF00.
    EXPECT_NE(lines[0].find("src 20,0 10x10 at 0,0 20x20 8000ff00"), std::string::npos) << lines[0];
}

TEST_F(MenuShapeAnimTest, FrameSizesNoImageCouldHaveAreRefused) {
    addImage("strip", 40, 10);
    server->load(
        "staticanim huge\n{\n  AreaRect 0 0 0 0\n  NumFrames 4\n  FrameSize 1e20 nan\n  NormalImage strip\n}\n"
        "staticanim negative\n{\n  AreaRect 0 0 0 0\n  NumFrames 4\n  FrameSize -3e9 10\n  NormalImage strip\n}\n"
        "staticanim fine\n{\n  AreaRect 0 0 0 0\n  NumFrames 4\n  FrameSize 10 10\n  NormalImage strip\n}\n");
    for (const char* name : {"huge", "negative"}) {
        auto* w = dynamic_cast<GUI::StaticAnim*>(find(name));
        ASSERT_NE(w, nullptr);
        // A NaN, huge or negative frame size leaves no frames at all, unlike a frame count of 0,
        // which is raised to one.
        EXPECT_EQ(w->GetNormalAnim().getFrameCount(), 0) << name;
        EXPECT_EQ(w->GetWidth(), 0) << name;  // no frame to take a size from
    }
    // The first message is matched in full, naming the method, the raw text and the widget.
    EXPECT_TRUE(logged("StaticAnim::EndFillProperties - frame size '1e20 nan' of 'huge' out of range, no frames"));
    EXPECT_TRUE(logged("frame size '-3e9 10' of 'negative' out of range"));
    auto* fine = dynamic_cast<GUI::StaticAnim*>(find("fine"));
    ASSERT_NE(fine, nullptr);
    EXPECT_EQ(fine->GetNormalAnim().getFrameCount(), 4);
    // With a valid frame size, the zero AreaRect takes the frame's 10-pixel width.
    EXPECT_EQ(fine->GetWidth(), 10);
}

}  // namespace
