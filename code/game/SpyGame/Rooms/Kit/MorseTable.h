#pragma once

// What the Morse rooms share: the Morse table printed in a book (loaded from the room's texts, laid
// out in the book's columns and drawn), the marks of dots and dashes, their save records, and the
// queue of dot and dash sounds played one after the other.
//
// The alphabet is data: the room texts <prefLetter>1, <prefLetter>2, ... are the letters and
// <prefCode>1, ... their codes ("." and "-"). The columns are the items "COL" n "UP" (top left) and
// "COL" n "DOWN" (bottom right) for n = 1, 2, ... without gaps.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "geom/a_rect.h"
#include "util/a_payload.h"

class aFont;
class aOptionsFile;
class cRoomValues;
class aSound;
class CRoomBase;
class CSpyItem;
class CSpyItemManager;

struct MorseTableEntry {
    aRect rect;           // where the entry stands in the book (screen pixels), set by the layout
    std::u16string code;  // "." and "-"
    std::u16string drawn;  // the letter followed directly by its code: the text drawn in the book
};

// Letters ordered by their UTF-16 code units.
using MorseTable = std::map<std::u16string, MorseTableEntry>;

struct MorseMark {
    float x = 0.0f;
    float y = 0.0f;
    CSpyItem* item = nullptr;  // the "DOT" or "DASHE" item drawn there
};

// ---- loading

// What the section "MORSE" gives the table.
struct MorseTableSource {
    aFont* font = nullptr;      // "font": the book's font (null when missing, logged by the GUI server)
    uint32_t color = 0;         // "fontforbook", read only when asked for
    bool colorRead = false;
};

// Reads "font", "prefLetter", "prefCode" (and "fontforbook" when readColor) through the room's reader,
// its section "MORSE" selected, and fills the table from the room's texts up to the first missing
// letter text. A letter met twice keeps its first entry. A prefix that names no text of the room is
// told by the reader, and the room cannot be played without the alphabet (the reader's Playable()).
MorseTableSource LoadMorseTable(cRoomValues& values, const std::string& roomName, bool readColor, MorseTable& table);

// The entry of a letter, or null; never inserts one.
const MorseTableEntry* FindMorseEntry(const MorseTable& table, const std::u16string& letter);

// ---- layout

// One column of the book: its corner items, looked up once.
struct MorseColumn {
    CSpyItem* up = nullptr;
    CSpyItem* down = nullptr;
};
// The columns "COL" n "UP" / "DOWN" for n = 1, 2, ... while "COL" n "UP" exists (a missing "DOWN"
// is logged by the lookup and ends the list there).
std::vector<MorseColumn> FindMorseColumns(CSpyItemManager& items);

struct MorseLayoutStyle {
    bool blankBetween = true;    // each entry measured as letter, blank, code (else letter and code)
    // The size starts from the font's current size, else from 1.0 (the font itself is measured at
    // its own size until the first change of the size).
    bool sizeFromFont = true;
};

// Places every entry of the table in the columns at the largest size the passes find: the entries
// are shared out among the columns in map order (the first ones one more), a too wide entry shrinks
// the size by 0.5 and forbids growing, a column running past its bottom shrinks it by 0.5 and
// restarts, a column filled to less than nine tenths grows it by height / used height and restarts.
// A column without entries takes no part in the growth test; a size of 0 or below is never used;
// after 64 passes, or when nothing fits at any positive size, the last size at which every column
// fitted is kept (else the smallest tried) and one line names the room. Returns the size (the
// font's own size is left as it was); with an empty table, no column or no font nothing is placed
// and the start size comes back.
float LayoutMorseTable(MorseTable& table, const std::vector<MorseColumn>& columns, aFont* font,
                       const MorseLayoutStyle& style, const char* method, const std::string& roomName);

// Draws every entry's letter and code at its place (glyphs on whole pixels) in the colour with its
// alpha multiplied by roomAlpha; the font's own size and colour are left as they were.
void DrawMorseTable(const MorseTable& table, aFont* font, float size, uint32_t color, float roomAlpha);

// Draws the mark's item at the mark in the colour (the item itself is left as it was), brightened
// as a highlighted item is.
void DrawMorseMark(const MorseMark& mark, uint32_t color, bool highlight);

// ---- save records

// The entries' places: a count, then per entry its letter (UTF-16, closed by a zero) and x, y,
// width, height (16 bits each).
void SaveMorseTableRects(aPayloadWriter& out, const MorseTable& table);
// Reads the places into `rects` (in map order); false when the record does not name exactly the
// table's letters in its order.
bool ReadMorseTableRects(aPayloadReader& in, const MorseTable& table, std::vector<aRect>& rects);
void ApplyMorseTableRects(MorseTable& table, const std::vector<aRect>& rects);

// Marks: a count, then per mark its item reference, x and y.
void SaveMorseMarks(aPayloadWriter& out, const std::vector<MorseMark>& marks);
void ReadMorseMarks(const CRoomBase& room, aPayloadReader& in, std::vector<MorseMark>& marks);

// ---- the sound queue

// Dot and dash sounds played one after the other. An entry may be null (a room without that sound):
// it keeps its place, so positions match the marks, and counts as a sound already finished.
struct MorseSoundQueue {
    std::vector<aSound*> sounds;
    int32_t index = 0;
    bool started = false;

    void Clear() {
        sounds.clear();
        index = 0;
        started = false;
    }
    void Append(aSound* sound) { sounds.push_back(sound); }
    // Once per frame: nothing while the current sound plays; then the next one starts.
    void Play();
};
