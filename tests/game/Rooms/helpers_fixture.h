#pragma once

// The room helpers over the items set-up: one frame of scripted input at a time, a font with the
// glyphs '0', '1' and '%', and save/load of a helper through a reader of the room's items.

#include <cstring>
#include <vector>

#include "../items/items_fixture.h"
#include "Rooms/Kit/cItemRefs.h"
#include "a_input_server.h"

namespace helpertest {

using namespace itemtest;

class HelpersTest : public ItemsTest {
protected:
    // One frame of input: the keys and the left button as given, the cursor moved by (dx, dy).
    void frame(std::initializer_list<int> keysDown = {}, bool left = false, int dx = 0, int dy = 0) {
        std::memset(source.next.keys, 0, sizeof source.next.keys);
        for (int k : keysDown) source.next.keys[k] = 0x80;
        source.next.buttons[0] = left ? 0x80 : 0;
        source.cursorX += dx;
        source.cursorY += dy;
        source.next.dx = dx;
        source.next.dy = dy;
        input->update();
    }
    // The font "signs": '0', '1' and '%' as 8 x 8 cells.
    void addSignsFont() {
        writeBytes(root + "fonts/signs.png", fixtures::pngRGBA(box(24, 8, 0, 0, 24, 8)));
        writeText(root + "fonts/signs.ini",
                  "[General]\nFormat16 = 4444\nFormat32 = 8888\nTexture = signs.png\nCharSpacing = 0\n[Charlist]\n"
                  "30 = 0 0 8 8 0 0\n31 = 8 0 8 8 0 0\n25 = 16 0 8 8 0 0\n");
        file_forgetDiskCache();
        gui->load("fontlist\n{\n  signs gamedata:fonts/signs.ini\n}\n", "signs.agui");
    }
    cItemRefReader refs() const { return items ? cItemRefReader(*items) : cItemRefReader(); }

    template <class Helper>
    static std::vector<uint8_t> saved(const Helper& h) {
        aPayloadWriter out;
        h.Save(out);
        return std::vector<uint8_t>(out.data(), out.data() + out.position());
    }
    // Loads the helper from the bytes; true when the reader stayed good and took every byte.
    template <class Helper>
    bool loadInto(Helper& h, const std::vector<uint8_t>& bytes, const cItemRefReader& reader) {
        aPayloadReader in(bytes.data(), bytes.size());
        h.Load(in, reader);
        return in.ok() && in.atEnd();
    }
};

}  // namespace helpertest
