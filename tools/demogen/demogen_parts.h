#pragma once

#include <string>
#include <vector>

#include "demogen_canvas.h"

// The parts of the generator, each writing one kind of the demo's media below the root.
namespace demogen {

struct Output {
    std::string root;        // the folder that holds "GameData/", with its separator
    std::string fontFolder;  // the outline fonts, with its separator
    std::vector<std::string>& written;
    std::string& error;

    // Makes the folder (and those above it) of a file about to be written.
    bool makeFolderOf(const std::string& path);
    // Writes a text file and records it.
    bool text(const std::string& path, const std::string& content);
    // Writes a canvas as PNG (with its alpha channel or without) and records it.
    bool png(const std::string& path, const Canvas& canvas, bool alpha);
    // Records a file written.
    bool done(const std::string& path) {
        written.push_back(path);
        return true;
    }
};

// A mono 16-bit WAV of a tone of the frequency with a decay (wobble: its slow vibrato, 0 for none).
bool writeTone(const std::string& path, double seconds, double freq, double wobble, std::string& error);

// The tones of "sounds:_sounds.list", the main menu's ambience below "ambients:" and both lists.
bool writeSounds(Output& out);
// The Ogg Vorbis loops of "music:" and "music:playlist.txt".
bool writeMusic(Output& out);
// The main menu's four time-of-day videos, the splash screens' picture and video, the Flash movie.
bool writeMovies(Output& out);
// The comic's pages.
bool writeComics(Output& out);
// A mono 16-bit WAV of a tone with a decay, 22050 samples a second.
bool writeTone(const std::string& path, double seconds, double freq, double wobble, std::string& error);

// ---- walking and standing figures (demogen_figures.cpp, where its top tells how a room uses them)

// The look of a figure: its colours and the size of one frame.
struct FigureLook {
    Rgba body{70, 90, 150, 255};
    Rgba legs{50, 50, 60, 255};
    Rgba head{236, 200, 170, 255};
    Rgba hair{90, 60, 40, 255};
    int width = 28;
    int height = 48;
};

// The texts a room's data needs for one figure's animation items.
struct FigureSet {
    std::string animations;  // sections of the room's "animations.ini"
    std::string objects;     // "Class=animation" objects of the language "objects.ini"
    std::string items;       // hidden items of the investigation's "items_ext.ini"
    std::string itemList;    // the item names in animation-index order, comma separated
};

// Writes roomFolder + "Images/<name>_figure.png" (one row of frames per pose) and fills `set`.
// poses: 16 (8 directions walking and standing) or 8 (4 directions). Objects are placed at x, y.
bool writeWalkerFigures(Output& out, const std::string& roomFolder, const std::string& name, const std::string& itemPrefix,
                        const FigureLook& look, int poses, int x, int y, FigureSet& set);

}  // namespace demogen
