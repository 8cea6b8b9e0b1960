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

}  // namespace demogen
