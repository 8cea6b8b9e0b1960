#pragma once

#include <string>

// A player's file the game cannot use (a saved game, the profiles) is moved aside before anything
// writes a new one, and never over a copy kept before: the first copy is "<file>.bad", the next
// ones "<file>.bad2", "<file>.bad3" and so on up to "<file>.bad99". A copy's name never looks like
// a temporary file of an interrupted save (platform::temporaryTemplateFor), which a start removes.
// Whatever takes the file's name is moved: a folder too, and a link whose target is missing (the
// link itself). A name counts as taken by anything on disk (file_entryOnDisk), so that nothing is
// moved over what was kept before. Paths are virtual, as the file layer takes them.

inline constexpr int kMaxKeptCopies = 99;

// The name the n-th copy of the file is kept as (n from 1).
std::string file_keptCopyName(const std::string& path, int n);
// The first of those names nothing takes; empty when every one is taken.
std::string file_nextKeptCopy(const std::string& path);
// Moves what is at the path to file_nextKeptCopy; the name it now has, or empty when nothing is
// there or it could not be moved (nothing is then replaced; the caller logs).
std::string file_keepAside(const std::string& path);
// Whether a copy kept so lies beside the file.
bool file_hasKeptCopy(const std::string& path);
