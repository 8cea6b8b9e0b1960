#pragma once

// The names the shared media give every room ("bad_use_item", the pick and click sounds): the
// generated media bring them; where the loaded lists do not, silent stand-ins of the same names are
// made in `folder` from the demo's click and magnifier, so that what a room names is what is checked.
// For the test programs that load a whole investigation (they link the game).

#include <filesystem>
#include <fstream>
#include <string>

#include "a_resmanager.h"
#include "gfx/a_imagemanager.h"
#include "sound/a_sound_manager.h"
#include "util/a_file.h"

inline void standInsForSharedMedia(CResManager& hub, const std::string& demoRoot, const std::string& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    std::string soundList;
    for (const char* s : {"object_click_good", "pick_quest_item", "pick_item_on_cursor", "found_clue",
                          "found_inv_card", "object_click_bad", "message_appear"}) {
        if (hub.GetSoundManager()->HasSound(s, "")) continue;
        fs::copy_file(demoRoot + "GameData/Sounds/click.wav", folder + s + ".wav", fs::copy_options::overwrite_existing);
        soundList += std::string(s) + ".wav 1\n";
    }
    if (!soundList.empty()) {
        std::ofstream(folder + "_sounds.list") << soundList;
        file_forgetDiskCache();
        hub.GetSoundManager()->LoadList((folder + "_sounds.list").c_str(), "");
    }
    if (!hub.GetImageManager()->HasImage("bad_use_item", "")) {
        fs::copy_file(demoRoot + "GameData/Images/magnifier.png", folder + "bad_use_item.png",
                      fs::copy_options::overwrite_existing);
        std::ofstream(folder + "_images.list") << "bad_use_item.png 4444 8888\n";
        file_forgetDiskCache();
        hub.GetImageManager()->LoadList((folder + "_images.list").c_str(), "");
    }
}
