#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "util/a_log.h"
#include "geom/a_rect.h"
#include "util/a_root.h"

class aImage;

// A list of frames, each a rectangle of an image, with a current frame. Copies share the frame list
// (one pointer and a use count); only the current frame and its ticks are their own. The list keeps
// one image handle for each run of frames cut from the same picture, so a frame is only its
// rectangle, ticks and flags.
class aSprite : public aRoot {
public:
    static constexpr std::size_t MAX_FRAMES = 65535;  // the frame index is 16-bit
    struct Frame {
        int16_t ticks = 1;    // animation steps the frame stays, at least 1
        aRect rect;           // in the image
        uint16_t image = 0;   // 1 + the place of its handle in the list's images; 0 without image
        uint8_t hidden = 0;   // takes its time but is not drawn
    };

    // The list the sharers of a sprite hold.
    struct FrameList {
        std::vector<Frame> frames;
        std::vector<std::unique_ptr<aImage>> images;  // the handles the frames draw with
        uint32_t useCount = 1;

        FrameList();
        ~FrameList();
        FrameList(const FrameList&) = delete;
        FrameList& operator=(const FrameList&) = delete;
        // The frame's handle, null without image.
        const aImage* imageOf(const Frame& frame) const {
            return frame.image != 0 ? images[frame.image - 1u].get() : nullptr;
        }
        // The value of Frame::image for a frame of this picture: the last handle when it shows the
        // same picture, else a new handle.
        uint16_t placeOf(const aImage* image);
    };

    aSprite();
    aSprite(const aSprite& other);
    aSprite& operator=(const aSprite& other);
    ~aSprite() override;

    // Appends a frame (every sharer sees it) and goes to frame 0. Ticks of 0 or less count as 1.
    void addFrame(int ticks, const aImage* image, const aRect& rect);
    // Empties the list, or gives this sprite an empty list of its own when the list is shared.
    void clearFrames();
    // Appends `count` frames of one image (fewer where the list would pass MAX_FRAMES), frame i
    // with the rectangle rectOf(i), called in order, and ticks as addFrame takes them; then goes to
    // frame 0. The list grows once.
    template <class RectOf>
    void addFrames(int ticks, const aImage* image, std::size_t count, RectOf&& rectOf) {
        std::vector<Frame>& frames = m_frames->frames;
        if (count > MAX_FRAMES - frames.size()) count = MAX_FRAMES - frames.size();
        if (count == 0) return;
        frames.reserve(frames.size() + count);
        Frame frame;
        frame.ticks = storedTicks(ticks);
        frame.image = m_frames->placeOf(image);
        for (std::size_t i = 0; i < count; ++i) {
            frame.rect = rectOf(i);
            frames.push_back(frame);
        }
        firstFrame();
    }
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
    // The image of a frame of this sprite's list, and of the current frame; null without one.
    const aImage* getFrameImage(const Frame& frame) const { return m_frames->imageOf(frame); }
    const aImage* getCurrentImage() const {
        const Frame* frame = getCurrentFrame();
        return frame != nullptr ? m_frames->imageOf(*frame) : nullptr;
    }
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
    // Ticks as a frame keeps them: 0 or less count as 1.
    static int16_t storedTicks(int ticks) {
        if (ticks <= 0) return 1;
        return ticks > INT16_MAX ? INT16_MAX : static_cast<int16_t>(ticks);
    }

    FrameList* m_frames;
    uint16_t m_frame = 0;
    int16_t m_ticksLeft = 0;
};
