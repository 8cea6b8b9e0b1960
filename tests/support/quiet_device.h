#pragma once

#include <cstdint>

#include "platform/pf_recording_device.h"

// A recording device that keeps no lines, so a frame drawn on it allocates nothing of its own: it
// only counts what was drawn. Allocation tests draw on it.
class QuietDevice : public platform::RecordingDevice {
public:
    QuietDevice() : RecordingDevice(1024, 768) {}
    void drawSprite(const platform::Texture*, const platform::SpriteDraw&) override { ++sprites; }
    void drawPrimitive(platform::Primitive, const platform::PrimVertex*, int) override { ++primitives; }
    bool uploadTexture(platform::Texture* texture, int, int, int, int) override {
        ++uploads;
        return texture != nullptr;
    }
    void setClip(int, int, int, int) override { ++clips; }
    void beginFrame() override {}
    void present() override {}
    void setBlend(int) override { ++blends; }
    void setColorOp(int) override {}
    void setFilter(bool) override {}
    void clear(uint32_t) override {}

    int sprites = 0;
    int primitives = 0;
    int uploads = 0;
    int clips = 0;
    int blends = 0;
};
