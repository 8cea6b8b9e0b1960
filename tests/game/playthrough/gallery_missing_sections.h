#pragma once

// The puzzle gallery with sections left out of its rooms' settings files. A room without a section it
// can play on without says so once, in "<Class>. Room '<name>', no section [<section>]: the room plays
// on its defaults", and the player still wins it by hand; a room without a section that is what it is
// played with (its tapes, its solutions) says "...: the room cannot be played", takes the player's
// clicks without a win, a crash or a hang, and Back leaves it.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "playthrough_driver.h"

namespace playthrough {

struct MissingSection {
    // The room that reads the section (the name in its line).
    const char* room;
    // Its settings file, below "GameData/".
    const char* file;
    const char* section;
    // True: the room plays on its defaults and is won by hand; false: it cannot be played.
    bool plays;
    // The gallery room whose steps play it, where that is another (a close-up of it).
    const char* playedIn = nullptr;
    // For a room whose defaults make another game than the data ships (another board, other
    // numbers): its moves to the win, or what shows the win there, or both. Empty: the gallery's
    // own steps. The room's first row that gives one gives it for its walk.
    std::function<::testing::AssertionResult(PlaythroughDriver&)> moves = {};
    std::function<::testing::AssertionResult(PlaythroughDriver&)> won = {};
};

// How a walk leaves a row's section.
enum class SectionDamage {
    // Taken out of its file, header and all.
    Dropped,
    // Its header kept, every key taken out.
    Emptied,
    // Every key kept with its name misspelt (two letters swapped).
    Misspelt,
    // Every key kept with no value after its '='.
    Blanked,
};

// Walks the gallery without the rows' sections: first once without every section a room plays
// without, each such room won by hand; then once for each section that is a room's content (one
// such section of a room a walk), each such room entered, clicked at and left. Every row's line is
// checked, logged exactly once in its walk. Failures are reported through GoogleTest.
void walkWithoutSections(const std::vector<MissingSection>& rows);

// Walks the gallery three times with the rows' sections there but their keys lost: once each section
// emptied, once each of its keys misspelt, once each key given no value. Every row is a section its
// room plays on without (`plays`): each key the file had is told once, in "<Class>. Room '<name>',
// section [<section>] has no key '<key>': the room plays on its default '<value>'" (given no value:
// "... has no value for key '<key>': ..."), the value as the room's sources list it and the same in
// each walk, and the room's settings hold that value once it is entered. A key no section's list
// gives, read with no value for its default, is told only given no value, in "... has no value for
// key '<key>': the room plays without it"; one a list gives no value is told left out, and given no
// value has nothing to tell from its list. No section is told missing. The three walks leave each
// room the settings it plays on without the section, the game walkWithoutSections wins by hand: each
// walk enters each room, checks it and leaves it. Each walk reports its own failures, and a failed
// walk does not keep the next from running.
void walkWithSectionKeysLost(const std::vector<MissingSection>& rows);

// The rows a room plays on without, less those of the sections named in `without` (a section with
// no key to lose, or one another room reads).
std::vector<MissingSection> playedOnDefaults(const std::vector<MissingSection>& rows,
                                             std::initializer_list<const char*> without = {});

}  // namespace playthrough
