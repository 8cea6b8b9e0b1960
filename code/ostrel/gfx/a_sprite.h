#pragma once

#include <cstdint>
#include <vector>

#include "util/a_log.h"
#include "util/a_rect.h"
#include "util/a_root.h"

class aImage;

// A list of frames, each a rectangle of an image, with a current frame. Copies share the frame list
// (one pointer and a use count); only the current frame and its ticks are their own.
class aSprite : public aRoot {
public:
    struct Frame {
        Frame() = default;
        Frame(int16_t ticks, const aImage* image, const aRect& rect);
        Frame(const Frame& other);
        Frame(Frame&& other) noexcept;
        Frame& operator=(const Frame& other);
        Frame& operator=(Frame&& other) noexcept;
        ~Frame();

        int16_t ticks = 1;  // animation steps the frame stays, at least 1
        aRect rect;         // in the image
        uint8_t hidden = 0;  // takes its time but is not drawn
        aImage* image = nullptr;  // a handle of its own, or null
    };

    // The list the sharers of a sprite hold.
    struct FrameList {
        std::vector<Frame> frames;
        uint32_t useCount = 1;
    };

    aSprite();
    aSprite(const aSprite& other);
    aSprite& operator=(const aSprite& other);
    ~aSprite() override;

    // Appends a frame (every sharer sees it) and goes to frame 0. Ticks of 0 or less count as 1.
    void addFrame(int ticks, const aImage* image, const aRect& rect);
    // Empties the list, or gives this sprite an empty list of its own when the list is shared.
    void clearFrames();
    // Clears the frames, then cuts count cells of cellWidth x cellHeight from the rectangle of the
    // image (the whole image when null), row by row, 1 tick each.
    void addFramesFromImage(const aImage* image, const aRect* rect, int cellWidth, int cellHeight, int count);

    uint16_t getFrame() const { return m_frame; }
    uint16_t getFrameCount() const { return static_cast<uint16_t>(m_frames->frames.size()); }
    // Ignored past the last frame; ticks of 0 or less load the frame's own ticks.
    void setFrame(int index, int ticks = 0);
    void firstFrame();
    void lastFrame();
    bool isFirstFrame() const { return m_frame == 0; }
    bool isLastFrame() const { return !m_frames->frames.empty() && m_frame + 1u == m_frames->frames.size(); }
    int16_t getTicksLeft() const { return m_ticksLeft; }
    // One tick: true when the sprite moved to the next (previous) frame, wrapping at the ends.
    bool nextFrame();
    bool prevFrame();

    // Of the current frame; 0 on an empty list.
    int getFrameTicks() const;
    int getFrameWidth() const;
    int getFrameHeight() const;
    // The current frame's pixel at (x, y) of its rectangle; 0 without an image.
    uint32_t getPixel(int x, int y) const;
    const Frame* getCurrentFrame() const {
        return m_frame < m_frames->frames.size() ? &m_frames->frames[m_frame] : nullptr;
    }
    Frame* getCurrentFrame() { return m_frame < m_frames->frames.size() ? &m_frames->frames[m_frame] : nullptr; }
    // Sprites holding this sprite's frame list, itself included.
    uint32_t getShareCount() const { return m_frames->useCount; }
    bool sharesFramesWith(const aSprite& other) const { return m_frames == other.m_frames; }

    // Draws the current frame (nothing for a hidden frame or a frame without image).
    void draw(const aVector2& position, uint32_t color = 0xFFFFFFFF, const aVector2* scale = nullptr,
              float angle = 0.0f, const aVector2* center = nullptr) const;
    void draw(int16_t x, int16_t y, uint32_t color = 0xFFFFFFFF, const aVector2* scale = nullptr,
              float angle = 0.0f, const aVector2* center = nullptr) const;

protected:
    void release();

    FrameList* m_frames;
    uint16_t m_frame = 0;
    int16_t m_ticksLeft = 0;
};
