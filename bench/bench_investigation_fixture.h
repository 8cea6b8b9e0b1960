#pragma once

// The game tests' fixture investigation "Case1" (ZENTHA_FIXTURE_DIR), copied into a benchmark's
// folder with full-size background pictures written for its rooms, and the file server pointed at it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "a_application.h"
#include "bench_room_fixture.h"
#include "bench_scene_world.h"

namespace benchinvestigation {

// Copies the fixture into `folder` and writes each room's "background.png" as `picture` makes it for
// the room's size.
template <class Picture>
void copyFixture(const benchworld::Folder& folder, Picture&& picture) {
    namespace fs = std::filesystem;
    fs::copy(ZENTHA_FIXTURE_DIR, folder.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const struct {
        const char* folder;
        int width, height;
    } pictures[] = {{"Rooms/office/", 845, 768},       {"Rooms/archive/", 902, 768},     {"CloseUps/desk/", 600, 400},
                    {"InvDockets/evidence/", 845, 768}, {"Global/GlobalMap/", 845, 768}, {"Global/InvCards/", 845, 768}};
    for (const auto& p : pictures) {
        benchroom::writeFile(folder, std::string("_Locations/") + p.folder + "Images/background.png",
                             picture(p.width, p.height));
    }
}

// Points "gamedata:" at the copy and "language:" at its English texts.
inline void assignFolders(aApplication& app, const benchworld::Folder& folder) {
    app.getFileServer().setAssign("gamedata", folder.path().c_str());
    app.getFileServer().setAssign("language", (folder.path() + "Language/English/").c_str());
}

}  // namespace benchinvestigation
