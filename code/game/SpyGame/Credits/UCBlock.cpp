/*
 * Lays out credits blocks and drives them over time. Start resets the elements, measures them and
 * hands the size to the block's trajectory. Each Update then advances the elements, re-measures
 * them and lets the trajectory reshape them and place the block. The elements are stacked from
 * that position by the alignment codes that AlignmentCode turns from script words. Render draws
 * only after the start delay.
 */
#include "Credits/UCBlock.h"

#include <algorithm>

#include "gfx/a_graphserver.h"

namespace UC {

int32_t AlignmentCode(const std::string& value) {
    if (value == "Left") return ALIGN_LEFT;
    if (value == "Right") return ALIGN_RIGHT;
    if (value == "Top") return ALIGN_TOP;
    if (value == "Bottom") return ALIGN_BOTTOM;
    return ALIGN_CENTRE;
}

// Sums element sizes along the layout with a gap between neighbours, and takes the largest size
// across it. For example, a column with interval 1.2, not in pixels, and heights 10 and 20 gets 10
// + 2 + 20 = 32.
void Block::ComputeSize() {
    float along = 0.0f, across = 0.0f;
    const std::size_t count = elements.size();
    for (std::size_t i = 0; i < count; ++i) {
        float w = 0.0f, h = 0.0f;
        elements[i]->GetSize(w, h);
        const float size = settings.horizontal ? w : h;
        along += size;
        // No gap follows the last element.
        if (i + 1 < count) along += Gap(size);
        across = std::max(across, settings.horizontal ? h : w);
    }
    width = settings.horizontal ? along : across;
    height = settings.horizontal ? across : along;
}

void Block::Start() {
    if (running || finished) return;
    delay = settings.startTime;
    running = true;
    // Elements go back to their start values, such as the float text's offsets, before the first
    // measurement.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) (*it)->Reset();
    ComputeSize();
    trajectory->SetSize(width, height);
    trajectory->Start();
}

int32_t Block::Update(float dt) {
    if (!running) return UPDATE_IDLE;
    // A positive start time holds the block back. The default of -1 means it moves from the first
    // update.
    if (delay > 0.0f) {
        delay -= dt;
        if (delay <= 0.0f) {
            delay = 0.0f;
            // The frame on which the delay runs out only reports it; the elements first move on
            // the next update.
            return UPDATE_DELAY_END;
        }
        return UPDATE_RUNNING;
    }
    for (auto& element : elements) element->Update(dt);
    ComputeSize();
    trajectory->SetSize(width, height);
    const int32_t flags = trajectory->Update(dt);

    // The trajectory is told which element it shapes, so its colour, angle and size changes can
    // differ per element.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        ElementBase& element = *elements[i];
        trajectory->SelectElement(static_cast<int32_t>(i));
        element.SetColour(trajectory->TransformColour(element.GetColour()));
        element.SetAngle(trajectory->TransformAngle(element.GetAngle()));
        float w = 0.0f, h = 0.0f;
        element.GetSize(w, h);
        trajectory->TransformSize(w, h);
        element.SetSize(w, h);
    }

    float x = 0.0f, y = 0.0f;
    trajectory->GetPosition(x, y);
    if (!settings.horizontal) {
        // In a column, AlignV decides where the trajectory point lies on the block's height, and
        // AlignH places each element on that point separately.
        if (settings.alignV == ALIGN_BOTTOM) {
            y -= height;
        } else if (settings.alignV == ALIGN_CENTRE) {
            y -= height / 2.0f;
        }
        for (auto& element : elements) {
            float w = 0.0f, h = 0.0f;
            element->GetSize(w, h);
            const float ex = settings.alignH == ALIGN_RIGHT ? x - w : settings.alignH == ALIGN_CENTRE ? x - w / 2.0f : x;
            element->SetPosition(ex, y);
            y += h + Gap(h);
        }
    } else {
        // In a row the roles swap: AlignH shifts the whole row and AlignV aligns each element on
        // the point.
        if (settings.alignH == ALIGN_RIGHT) {
            x -= width;
        } else if (settings.alignH == ALIGN_CENTRE) {
            x -= width / 2.0f;
        }
        for (auto& element : elements) {
            float w = 0.0f, h = 0.0f;
            element->GetSize(w, h);
            const float ey = settings.alignV == ALIGN_BOTTOM ? y - h : settings.alignV == ALIGN_CENTRE ? y - h / 2.0f : y;
            element->SetPosition(x, ey);
            x += w + Gap(w);
        }
    }

    if ((flags & UPDATE_FINISHED) != 0) {
        running = false;
        finished = true;
    }
    return flags;
}

void Block::Render() const {
    if (!running || delay > 0.0f) return;
    if (graphics != nullptr) graphics->setBlendMode(static_cast<uint32_t>(settings.blendMode));
    // Drawn back to front, so the first element ends up on top.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) (*it)->Render();
}

}  // namespace UC
