/*
 * Loads the Morse book's table from the room's texts, lays it out, draws it, saves it and plays
 * its sounds. LoadMorseTable fills a map from each letter to its code and drawn text.
 * LayoutMorseTable looks for a font size at which the entries fill the columns that
 * FindMorseColumns found, and stores each entry's rectangle. DrawMorseTable draws each entry at
 * that rectangle and size. The save functions write those rectangles and the marks;
 * ReadMorseTableRects checks a record against a table that is already loaded before
 * ApplyMorseTableRects copies it in. MorseSoundQueue::Play moves through its sounds one at a time,
 * once per frame.
 */
#include "Rooms/Kit/MorseTable.h"

#include <algorithm>
#include <cmath>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_application.h"
#include "cConvert.h"
#include "gfx/a_font.h"
#include "gfx/a_graphserver.h"
#include "gui_server.h"
#include "items/CSpyItem.h"
#include "items/CSpyItemManager.h"
#include "sound/a_sound.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_string.h"

namespace {

// Passes of the table layout before it settles for the best size it found.
constexpr int kLayoutPasses = 64;
// The book's ink where the settings give none.
constexpr uint32_t kBookColour = 0xFF302418u;

// Gives an empty string when there is no locale server or no such text, so a missing code leaves
// an entry whose code is empty and whose drawn text is the letter alone.
std::u16string findText(const std::string& key, const std::string& group) {
    const std::u16string* text = g_localeServer != nullptr ? g_localeServer->findString(key.c_str(), group.c_str()) : nullptr;
    return text != nullptr ? *text : std::u16string();
}

// Low byte first. The value is cut to 16 bits, so -1 is written as FF FF; the same writer serves
// the signed x and y and the unsigned width and height.
void writeInt16(aPayloadWriter& out, int32_t value) {
    const auto bits = static_cast<uint16_t>(value);
    out.writeByte(static_cast<uint8_t>(bits));
    out.writeByte(static_cast<uint8_t>(bits >> 8));
}

// The inverse of writeInt16. Callers cast x and y to int16_t, so FF FF reads back as -1.
uint16_t readUInt16(aPayloadReader& in) {
    const uint16_t lo = in.readByte();
    const uint16_t hi = in.readByte();
    return static_cast<uint16_t>(lo | (hi << 8));
}

// A column of the book in float pixels: its top left corner and its size, taken from the corner
// items.
struct ColumnRect {
    float x, y, width, height;
};

}  // namespace

// ---- loading

MorseTableSource LoadMorseTable(cRoomValues& values, const std::string& roomName, bool readColor, MorseTable& table) {
    MorseTableSource source;
    // The book is read in its font: without one it is drawn in the game's own.
    const std::string fontName = values.Font("font", "main");
    GUI::Server* gui = GUI::Server::getSingletonPtr();
    // An empty font name gives no font, and the source then goes back with a null font.
    source.font = gui != nullptr && !fontName.empty() ? gui->GetFont(fontName) : nullptr;
    if (readColor) {
        source.color = values.Colour("fontforbook", kBookColour);
        source.colorRead = true;
    }
    // The alphabet is what the book is decoded with: without it the room cannot be played.
    // The letters are prefLetter + 1, + 2, ... up to the first missing; each has its code prefCode +
    // the same number.
    const std::string letterPrefix = values.TextPrefix("prefLetter", "ML", Need::Content);
    // Counts the letter texts 1, 2, ... without a gap. The count is used only as the last argument
    // of the code prefix check, which gets at least 1.
    std::size_t letters = 0;
    while (!letterPrefix.empty() && values.HasText(letterPrefix + std::to_string(letters + 1), roomName)) ++letters;
    const std::string codePrefix =
        values.TextPrefix("prefCode", "MC", Need::Content, nullptr, std::max<std::size_t>(letters, 1));
    // The table is not cleared here. With either prefix missing it is left as it was, and the font
    // and colour are still returned.
    if (letterPrefix.empty() || codePrefix.empty()) return source;
    // Only a missing letter text ends the loop; a missing code does not.
    for (int n = 1;; ++n) {
        const std::string number = std::to_string(n);
        const std::u16string* letter =
            g_localeServer != nullptr ? g_localeServer->findString((letterPrefix + number).c_str(), roomName.c_str()) : nullptr;
        if (letter == nullptr) break;
        // This skips a letter already in the table, whether it was added earlier in this loop or
        // was there before the call.
        if (table.count(*letter) != 0) continue;
        MorseTableEntry entry;
        entry.code = findText(codePrefix + number, roomName);
        // No blank between letter and code: "A" with ".-" gives "A.-".
        entry.drawn = *letter + entry.code;
        table.emplace(*letter, std::move(entry));
    }
    return source;
}

const MorseTableEntry* FindMorseEntry(const MorseTable& table, const std::u16string& letter) {
    const auto it = table.find(letter);
    return it != table.end() ? &it->second : nullptr;
}

// ---- layout

std::vector<MorseColumn> FindMorseColumns(CSpyItemManager& items) {
    std::vector<MorseColumn> columns;
    // The search stops at the first n with no "UP" item, so COL1 and COL3 without COL2 give a
    // single column.
    for (int n = 1;; ++n) {
        const std::string name = "COL" + std::to_string(n);
        CSpyItem* up = items.FindItem(name + "UP");
        if (up == nullptr) break;
        CSpyItem* down = items.GetItem(name + "DOWN");
        if (down == nullptr) break;
        columns.push_back(MorseColumn{up, down});
    }
    return columns;
}

float LayoutMorseTable(MorseTable& table, const std::vector<MorseColumn>& columns, aFont* font,
                       const MorseLayoutStyle& style, const char* method, const std::string& roomName) {
    // The font's own size is kept here so that it can be put back at the end. The size returned is
    // the one DrawMorseTable is given.
    const float fontSize = font != nullptr ? font->getSize() : 1.0f;
    const float start = style.sizeFromFont ? fontSize : 1.0f;
    // In this case no rectangle is touched, so the entries keep whatever rectangles they had.
    if (table.empty() || font == nullptr) return start;

    std::vector<ColumnRect> cols;
    for (const MorseColumn& c : columns) {
        const aVector2 u = c.up->GetPos();
        const aVector2 d = c.down->GetPos();
        // Positions and sizes go through c_truncSat to the 16-bit types that the entry rectangles
        // use.
        const auto x = static_cast<float>(c_truncSat<int16_t>(u.x));
        const auto y = static_cast<float>(c_truncSat<int16_t>(u.y));
        cols.push_back(ColumnRect{x, y, static_cast<float>(c_truncSat<uint16_t>(d.x - u.x)),
                                  static_cast<float>(c_truncSat<uint16_t>(d.y - u.y))});
    }
    if (cols.empty()) return start;

    std::vector<MorseTableEntry*> entries;
    std::vector<std::u16string> measured;
    for (auto& [letter, entry] : table) {
        entries.push_back(&entry);
        // With blankBetween the layout measures "A .-" but the book draws "A.-", so each entry
        // gets the width of one blank more than it needs.
        measured.push_back(style.blankBetween ? letter + u" " + entry.code : entry.drawn);
    }
    const std::size_t n = entries.size();
    const std::size_t c = cols.size();
    // Entries go to the columns one after another in map order. Example: 26 entries in 3 columns
    // gives 26 / 3 = 8 each, and the remainder 2 adds one to each of the first two, so the counts
    // are {9, 9, 8}.
    std::vector<std::size_t> counts(c, n / c);
    for (std::size_t i = 0; i < n - c * (n / c); ++i) ++counts[i];

    // An entry's rectangle is its column position plus the measured size of its text.
    const auto place = [&](std::size_t k, float x, float y, const aVector2& size) {
        entries[k]->rect.Set(c_truncSat<int16_t>(x), c_truncSat<int16_t>(y), c_truncSat<uint16_t>(size.x),
                             c_truncSat<uint16_t>(size.y));
    };
    // Whether every entry fits its column at the font's present size.
    const auto fitsEverywhere = [&]() {
        std::size_t k = 0;
        for (std::size_t col = 0; col < c; ++col) {
            float used = 0.0f;
            for (std::size_t i = 0; i < counts[col]; ++i, ++k) {
                const aVector2 size = font->getTextSize(measured[k]);
                if (cols[col].width < size.x) return false;
                used += size.y;
            }
            if (used > cols[col].height) return false;
        }
        return true;
    };

    // smallest is the lowest size applied so far, and lastFit is -1 until some size has been found
    // to fit. mayGrow goes false after any shrink for width, so the passes cannot swing between
    // shrinking for a wide entry and growing for a short column.
    float size = start;
    float smallest = size;
    float lastFit = -1.0f;
    bool mayGrow = true;
    bool settled = false;
    const auto apply = [&](float value) {
        size = value;
        smallest = std::min(smallest, size);
        font->setSize(size);
    };
    // The font keeps its own size until the first change (the same as the start size when the
    // size starts from the font's).
    for (int pass = 0; pass < kLayoutPasses && !settled; ++pass) {
        bool restart = false;
        bool cannotFit = false;
        std::size_t k = 0;
        for (std::size_t col = 0; col < c && !restart && !cannotFit; ++col) {
            const ColumnRect& r = cols[col];
            float cy = r.y;
            for (std::size_t i = 0; i < counts[col]; ++i, ++k) {
                aVector2 text = font->getTextSize(measured[k]);
                // Shrinks by 0.5 until this entry fits the column's width, without starting the
                // pass again.
                while (r.width < text.x) {
                    // A size of 0 or below is never applied: from 0.5 the next step would reach 0,
                    // so cannotFit is set instead.
                    if (size - 0.5f <= 0.0f) {
                        cannotFit = true;
                        break;
                    }
                    apply(size - 0.5f);
                    mayGrow = false;
                    text = font->getTextSize(measured[k]);
                }
                place(k, r.x, cy, text);
                cy += text.y;
            }
            if (cannotFit) break;
            // The column ran past its bottom: the font shrinks by one step and the whole pass
            // starts again from the first column.
            if (cy > r.y + r.height) {
                if (size - 0.5f <= 0.0f) {
                    cannotFit = true;
                    break;
                }
                apply(size - 0.5f);
                restart = true;
            } else {
                const int used = c_truncSat<int32_t>(cy - r.y);
                const int height = static_cast<int>(r.height);
                // Integer test against nine tenths of the height. Example: height 200 with 150
                // used gives 150 < 180, so a size of 12 grows to 12 * 200 / 150 = 16 and the pass
                // restarts.
                if (counts[col] > 0 && mayGrow && used > 0 && used < 9 * height / 10) {
                    if (fitsEverywhere()) lastFit = size;
                    apply(size * r.height / static_cast<float>(used));
                    restart = true;
                }
            }
        }
        if (cannotFit) break;
        // A pass that finished every column with no change of size ends the search.
        settled = !restart;
    }
    // This is reached after all 64 passes, or at once when cannotFit broke out of the loop.
    if (!settled) {
        // Stopped early: the best size found, every entry placed at it.
        log_printf("%s(). Room '%s', %s", method, roomName.c_str(), "the Morse table does not fit its columns");
        // A size at which every column fitted wins over the smallest one tried.
        size = lastFit > 0.0f ? lastFit : smallest;
        font->setSize(size);
        std::size_t k = 0;
        for (std::size_t col = 0; col < c; ++col) {
            float cy = cols[col].y;
            for (std::size_t i = 0; i < counts[col]; ++i, ++k) {
                const aVector2 text = font->getTextSize(measured[k]);
                place(k, cols[col].x, cy, text);
                cy += text.y;
            }
        }
    }
    // The font gets its own size back; the caller keeps the size that was returned.
    font->setSize(fontSize);
    return size;
}

// Sets the size and colour on the shared font only for the length of this call.
void DrawMorseTable(const MorseTable& table, aFont* font, float size, uint32_t color, float roomAlpha) {
    if (font == nullptr || table.empty()) return;
    const float size0 = font->getSize();
    const uint32_t color0 = font->getColor();
    font->setSize(size);
    font->setColor(c_colorWithAlpha(color, roomAlpha));
    for (const auto& [letter, entry] : table) {
        font->drawText(static_cast<float>(entry.rect.x), static_cast<float>(entry.rect.y), entry.drawn, aFont::SNAP);
    }
    font->setSize(size0);
    font->setColor(color0);
}

// A highlight is a second draw of the item at half alpha in blend mode 1, after which blend mode 0
// is set. With no graph server the second draw still happens, in whatever blend mode is current.
void DrawMorseMark(const MorseMark& mark, uint32_t color, bool highlight) {
    if (mark.item == nullptr) return;
    const aVector2 at{mark.x, mark.y};
    mark.item->RenderAt(at, color);
    if (!highlight) return;
    aGraphServer* gs = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    if (gs != nullptr) gs->setBlendMode(1);
    mark.item->RenderAt(at, c_colorWithAlpha(color, 0.5f));
    if (gs != nullptr) gs->setBlendMode(0);
}

// ---- save records

void SaveMorseTableRects(aPayloadWriter& out, const MorseTable& table) {
    // Written in map order; ReadMorseTableRects checks the letters in the same order.
    out.writeCount(table.size());
    for (const auto& [letter, entry] : table) {
        out.writeWString(letter);
        writeInt16(out, entry.rect.x);
        writeInt16(out, entry.rect.y);
        writeInt16(out, entry.rect.width);
        writeInt16(out, entry.rect.height);
    }
}

bool ReadMorseTableRects(aPayloadReader& in, const MorseTable& table, std::vector<aRect>& rects) {
    // A letter (at least its closing zero) and four 16-bit fields.
    const uint32_t count = in.readCount(10);
    // On a wrong count the function returns before rects is touched.
    if (!in.ok() || count != table.size()) return false;
    rects.clear();
    auto it = table.begin();
    for (uint32_t i = 0; i < count; ++i, ++it) {
        const std::u16string letter = in.readWString();
        aRect r;
        // The unsigned value is read back as signed, to match how writeInt16 wrote it.
        r.x = static_cast<int16_t>(readUInt16(in));
        r.y = static_cast<int16_t>(readUInt16(in));
        r.width = readUInt16(in);
        r.height = readUInt16(in);
        // The iterator moves with i, and count equals the table's size, so it cannot pass the end.
        // On false, rects may hold a partial list; only a true result means it matches the table.
        if (!in.ok() || letter != it->first) return false;
        rects.push_back(r);
    }
    return true;
}

// Copies by position in map order. Entries past the end of rects keep their rectangles, and extra
// rects are ignored.
void ApplyMorseTableRects(MorseTable& table, const std::vector<aRect>& rects) {
    std::size_t i = 0;
    for (auto& [letter, entry] : table) {
        if (i < rects.size()) entry.rect = rects[i];
        ++i;
    }
}

// Each mark's item goes through CRoomBase::SaveItemRef, which ReadMorseMarks reads back with
// LoadItemRef.
void SaveMorseMarks(aPayloadWriter& out, const std::vector<MorseMark>& marks) {
    out.writeCount(marks.size());
    for (const MorseMark& m : marks) {
        CRoomBase::SaveItemRef(out, m.item);
        out.writeFloat(m.x);
        out.writeFloat(m.y);
    }
}

void ReadMorseMarks(const CRoomBase& room, aPayloadReader& in, std::vector<MorseMark>& marks) {
    // Two empty names and two floats at the least.
    const uint32_t count = in.readCount(10);
    // Cleared even when the count could not be read. Reading stops at the first failure, and a
    // mark read only in part is dropped.
    marks.clear();
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        MorseMark m;
        room.LoadItemRef(in, m.item);
        m.x = in.readFloat();
        m.y = in.readFloat();
        if (in.ok()) marks.push_back(m);
    }
}

// ---- the sound queue

void MorseSoundQueue::Play() {
    // Example with sounds {a, b}: the first call plays a and does not move the index. Calls made
    // while a plays return. When a ends, the index moves to 1 and b plays. When b ends, the index
    // moves to 2 and started goes false, and from then on the range check returns at once. A null
    // entry does not stop the check on isPlaying, so it is passed at the next call.
    if (sounds.empty() || index < 0 || static_cast<std::size_t>(index) >= sounds.size()) return;
    const aSound* current = sounds[static_cast<std::size_t>(index)];
    if (current != nullptr && current->isPlaying()) return;
    if (started) ++index;
    if (static_cast<std::size_t>(index) < sounds.size()) {
        if (aSound* next = sounds[static_cast<std::size_t>(index)]) next->play(false, -1.0f, -2.0f);
        started = true;
    } else {
        started = false;
    }
}
