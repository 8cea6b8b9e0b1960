#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Credits/UCElements.h"
#include "Credits/UCTrajectory.h"

class aGraphServer;

namespace UC {

// Alignment codes of "AlignH" and "AlignV".
enum : int32_t { ALIGN_LEFT = 0, ALIGN_RIGHT = 1, ALIGN_TOP = 2, ALIGN_BOTTOM = 3, ALIGN_CENTRE = 4 };

// "Left", "Right", "Top", "Bottom"; anything else centres.
int32_t AlignmentCode(const std::string& value);

// How a block is laid out and when it starts; the scene's template for the blocks it builds.
struct BlockSettings {
    bool horizontal = false;
    int32_t alignV = ALIGN_CENTRE;
    int32_t alignH = ALIGN_CENTRE;
    bool intervalAsPix = false;
    float interval = 1.0f;
    float startTime = -1.0f;
    int32_t startWith = -1;
    int32_t blendMode = 0;
};

// A group of elements laid out in a row or a column and moved by its own trajectory.
class Block {
public:
    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    void Start();
    int32_t Update(float dt);
    void Render() const;
    // The size of the laid-out elements into width and height.
    void ComputeSize();
    // Back to never started.
    void Clear() {
        running = false;
        finished = false;
    }

    std::vector<std::unique_ptr<ElementBase>> elements;
    std::unique_ptr<TrajectoryBase> trajectory;
    BlockSettings settings;
    aGraphServer* graphics = nullptr;
    float width = 0.0f;
    float height = 0.0f;
    bool running = false;
    bool finished = false;
    float delay = -1.0f;

private:
    // The gap after an element of size s along the layout's direction.
    float Gap(float size) const { return settings.intervalAsPix ? settings.interval : size * (settings.interval - 1.0f); }
};

}  // namespace UC
