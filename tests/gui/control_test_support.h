#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "util/a_file.h"

namespace guitest {

// The fixture with a fake bitmap font: every printable ASCII character is a 10 x 20 glyph, the
// blank 5 pixels wide, no spacing; its texture is 950 x 20. Layout scripts name it "fake"; a
// second description of the same glyphs is "other" (texture 960 x 20, to tell the two apart).
class ControlFixture : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        writeFont("fake.ini", "fake.bmp", 950);
        writeFont("other.ini", "other.bmp", 960);
        server->load("fontlist\n{\n  fake " + home("fake.ini") + "\n  other " + home("other.ini") + "\n}\n",
                     "fonts.agui");
    }

    void writeFont(const std::string& ini, const std::string& texture, int textureWidth) {
        std::ostringstream s;
        s << "[General]\nFormat16 = 4444\nFormat32 = 8888\nTexture = " << texture << "\nCharSpacing = 0\n[Charlist]\n";
        s << "20 = 940 0 5 20 0 0\n";
        for (int c = 0x21; c < 0x7F; ++c) {
            char line[64];
            std::snprintf(line, sizeof line, "%X = %d 0 10 20 0 0\n", c, (c - 0x21) * 10);
            s << line;
        }
        std::ofstream(dir.folder() + ini, std::ios::binary) << s.str();
        writeBmp(texture, textureWidth, 20);
        file_forgetDiskCache();
    }
    void writeBmp(const std::string& name, int width, int height) {
        writeGreyBmp(dir.folder() + name, width, height);
    }

    // Loads a layout script and initialises the widgets.
    void layout(const std::string& script) {
        server->load(script);
        server->InitializeWidgets();
    }
    template <class T>
    T* find(const char* name) const {
        return dynamic_cast<T*>(server->GetRoot()->FindChild(name, true));
    }

    // Glyph draws of the fake fonts merged into words: "text@x,y#colour", with "*2" after the
    // colour for a glyph scale other than 1 and "~" before the text for the "other" font. A glyph
    // continues a word when it follows the previous one directly in the same font, colour and scale.
    std::vector<std::string> words() const {
        std::vector<std::string> out;
        float nextX = -1e9f, lastY = -1e9f, lastScale = 0;
        unsigned lastColor = 0;
        int lastTexture = 0;
        for (const std::string& line : rec->calls) {
            int tw = 0, th = 0;
            float sx, sy, sw, sh, x, y, w, h, angle;
            unsigned color = 0;
            if (std::sscanf(line.c_str(), "draw %dx%d src %g,%g %gx%g at %g,%g %gx%g %x angle %g", &tw, &th, &sx, &sy,
                            &sw, &sh, &x, &y, &w, &h, &color, &angle) != 12 ||
                (tw != 950 && tw != 960) || th != 20) {
                continue;
            }
            const char c = sx >= 940 ? ' ' : static_cast<char>(0x21 + static_cast<int>(sx) / 10);
            const float scale = w / sw;
            if (!out.empty() && x == nextX && y == lastY && color == lastColor && scale == lastScale &&
                tw == lastTexture) {
                std::string& word = out.back();
                word.insert(word.find('@'), 1, c);
            } else {
                char tail[80];
                std::snprintf(tail, sizeof tail, "@%g,%g#%08x", x, y, color);
                std::string word = std::string(tw == 960 ? "~" : "") + c + tail;
                if (scale != 1.0f) {
                    char k[16];
                    std::snprintf(k, sizeof k, "*%g", scale);
                    word += k;
                }
                out.push_back(word);
            }
            nextX = x + w;
            lastY = y;
            lastColor = color;
            lastScale = scale;
            lastTexture = tw;
        }
        return out;
    }
    // Renders the widget alone and returns its words.
    std::vector<std::string> drawnWords(GUI::Widget* w) {
        rec->calls.clear();
        w->Render();
        return words();
    }
};

}  // namespace guitest
