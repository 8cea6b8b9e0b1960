#pragma once

// A graphics server on a recording device that also keeps every sprite it is given, a folder for
// picture files and the captured log: what the image and image manager tests stand on.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "a_application.h"
#include "gfx/a_graphserver.h"
#include "image_fixtures.h"
#include "platform/pf_recording_device.h"
#include "temp_dir.h"
#include "util/a_file.h"
#include "util/a_log.h"

class SpriteDevice : public platform::RecordingDevice {
public:
    SpriteDevice() : RecordingDevice(1024, 768) {}

    struct Sprite {
        const platform::Texture* texture;
        platform::SpriteDraw draw;
        int blend;
    };
    void drawSprite(const platform::Texture* texture, const platform::SpriteDraw& sprite) override {
        sprites.push_back({texture, sprite, blend()});
        RecordingDevice::drawSprite(texture, sprite);
    }
    std::vector<Sprite> sprites;
};

class ImageServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_setCapture(&log);
        startServer(true);
    }
    void TearDown() override {
        server.reset();
        log_setCapture(nullptr);
        file_forgetDiskCache();
    }

    void startServer(bool hiColour) {
        server.reset();
        auto owned = std::make_unique<SpriteDevice>();
        device = owned.get();
        server = std::make_unique<aGraphServer>(std::move(owned), 1024, 768, false, hiColour, true);
    }

    // Writes a file into the test's folder and gives its path.
    std::string put(const std::string& name, const fixtures::Bytes& bytes) {
        const std::string path = dir.folder() + name;
        EXPECT_TRUE(fixtures::writeFile(path, bytes));
        file_forgetDiskCache();
        return path;
    }

    bool logged(const std::string& text) const { return log.find(text) != std::string::npos; }

    aApplication app;
    TempDir dir;
    std::string log;
    std::unique_ptr<aGraphServer> server;
    SpriteDevice* device = nullptr;
};
