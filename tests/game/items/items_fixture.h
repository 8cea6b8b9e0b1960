#pragma once

// Items over the scene-object set-up: a room's item manager made from "objects.ini", "items.ini"
// and "items_ext.ini" texts, sounds written as silent WAV files (played on the clock, no output),
// and the global "MagicStars" particle system.

#include <sstream>

#include "../../ostrel/sound/sound_fixtures.h"
#include "items/CSpyItemManager.h"
#include "objects_fixture.h"
#include "platform/pf_audio.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"
#include "util/a_random.h"

namespace itemtest {

using namespace objtest;

class ItemsTest : public ObjectsTest {
protected:
    void SetUp() override {
        platform::Audio::setOutput(platform::AudioOutput::None);
        ObjectsTest::SetUp();
        a_srand(1);
    }
    void TearDown() override {
        items.reset();
        ObjectsTest::TearDown();
        platform::Audio::setOutput(platform::AudioOutput::Device);
    }

    // A room's items from the three texts (any may be empty).
    CSpyItemManager& build(const std::string& objects, const std::string& itemsIni, const std::string& ext = "") {
        items = std::make_unique<CSpyItemManager>();
        aOptionsFile o, a, b;
        o.loadFromMemory(objects.data(), objects.size(), "objects.ini");
        a.loadFromMemory(itemsIni.data(), itemsIni.size(), "items.ini");
        b.loadFromMemory(ext.data(), ext.size(), "items_ext.ini");
        items->CreateItems(nullptr, kRoom, kDataFolder, o, a, b);
        return *items;
    }
    // Objects of kind "object" (10 x 10 rectangles, 20 pixels apart), one per name.
    static std::string plainObjects(std::initializer_list<const char*> names) {
        std::string ini;
        int x = 0;
        for (const char* n : names) {
            ini += std::string("[") + n + "]\nClass = object\nX = " + std::to_string(x) + "\nY = 0\nWidth = 10\nHeight = 10\n";
            x += 20;
        }
        return ini;
    }
    // A silent sound of the room's list, `seconds` long.
    void addSound(const std::string& name, double seconds = 1.0) {
        writeBytes(root + "snd/" + name + ".wav", soundtest::wavSilence(seconds));
        file_forgetDiskCache();
        hub->GetSoundManager()->LoadFile((root + "snd/").c_str(), (name + ".wav 1").c_str(), kRoom);
    }
    // The global sparkle system the items copy.
    void addMagicStars() {
        writeText(root + "psys/MagicStars.psys", "fps 50\nemit_per_sec 30\nemitter_size 4 4\nparticle_life 1 2\n");
        file_forgetDiskCache();
        hub->GetParticleManager()->LoadFile((root + "psys/").c_str(), "MagicStars", "");
    }
    CSpyItem& item(const std::string& name) {
        CSpyItem* it = items->FindItem(name);
        EXPECT_NE(it, nullptr) << name;
        if (it == nullptr) throw std::runtime_error("no item " + name);
        return *it;
    }
    std::vector<std::string> drawsAndBlends() const { return rec->lines({"draw", "blend"}); }

    std::unique_ptr<CSpyItemManager> items;
};

}  // namespace itemtest
