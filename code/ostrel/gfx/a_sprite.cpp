/*
 * Implements sprites whose frame list copies share through a hand-counted FrameList. Copying and
 * assignment raise useCount; release lowers it and deletes the list at zero. clearFrames gives a
 * shared sprite a fresh list instead of emptying the frames of the other holders. Frames are added
 * one by one, or as grid cells of an image, and each add ends at frame 0. Navigation moves one
 * tick per call and wraps at both ends. Drawing and pixel reads go through the current frame's
 * image handle.
 */
#include "gfx/a_sprite.h"

#include <utility>

#include "gfx/a_image.h"
#include "util/a_log.h"

// ---- frames ----

aSprite::FrameList::FrameList() = default;

aSprite::FrameList::~FrameList() = default;

// Returns the 1-based place of the handle. A picture with the same texture data, slot and effect
// as the last handle reuses it, so a run of frames from one picture shares one handle. A picture
// seen earlier, but not last, gets a new handle.
uint16_t aSprite::FrameList::placeOf(const aImage* image) {
    // 0 is the value imageOf reads as "no image".
    if (image == nullptr) return 0;
    if (!images.empty()) {
        const aImage& last = *images.back();
        if (last.GetTextureData() == image->GetTextureData() && last.GetCurrentSlot() == image->GetCurrentSlot() &&
            last.GetEffect() == image->GetEffect()) {
            return static_cast<uint16_t>(images.size());
        }
    }
    // At most one handle per frame, and frames are at most MAX_FRAMES.
    images.push_back(std::make_unique<aImage>(*image));
    return static_cast<uint16_t>(images.size());
}

// ---- sharing ----

aSprite::aSprite() : m_frames(new FrameList) {}

aSprite::aSprite(const aSprite& other)
    : aRoot(other), m_frames(other.m_frames), m_frame(other.m_frame), m_ticksLeft(other.m_ticksLeft) {
    // The copy starts on the same frame with the same ticks left; the shared list counts one more
    // holder.
    ++m_frames->useCount;
}

aSprite& aSprite::operator=(const aSprite& other) {
    if (this != &other) {
        ++other.m_frames->useCount;
        release();
        m_frames = other.m_frames;
        m_frame = other.m_frame;
        m_ticksLeft = other.m_ticksLeft;
    }
    return *this;
}

aSprite::~aSprite() {
    release();
}

void aSprite::release() {
    if (--m_frames->useCount == 0) {
        delete m_frames;
    }
    // Every member dereferences m_frames, so a caller of release must give the sprite a list again
    // before it is used.
    m_frames = nullptr;
}

// ---- building ----

void aSprite::addFrame(int ticks, const aImage* image, const aRect& rect) {
    // The cap keeps every frame reachable by the 16-bit frame index.
    if (m_frames->frames.size() >= MAX_FRAMES) {
        log_puts("aSprite::addFrame. Too many frames, frame not added");
        return;
    }
    Frame frame;
    frame.ticks = storedTicks(ticks);
    frame.rect = rect;
    frame.image = m_frames->placeOf(image);
    m_frames->frames.push_back(frame);
    // Only this sprite goes back to frame 0; other holders of the list keep their own frame and
    // ticks.
    firstFrame();
}

void aSprite::clearFrames() {
    // The other holders keep the old list and its count drops by one; this sprite alone gets the
    // new, empty list.
    if (m_frames->useCount > 1) {
        --m_frames->useCount;
        m_frames = new FrameList;
    } else {
        m_frames->frames.clear();
        m_frames->images.clear();
    }
    m_frame = 0;
    m_ticksLeft = 0;
}

void aSprite::addFramesFromImage(const aImage* image, const aRect* rect, int cellWidth, int cellHeight, int count) {
    clearFrames();
    if (image == nullptr) return;
    aRect area;
    if (rect != nullptr) {
        area = *rect;
    } else {
        area.Set(0, 0, static_cast<uint16_t>(image->GetWidth()), static_cast<uint16_t>(image->GetHeight()));
    }
    // Cells per row. For example, a 100-wide area with 32-wide cells gives 3 per row, so frame 4
    // sits in column 1 of row 1, at (x + 32, y + cellHeight).
    const int perRow = cellWidth > 0 ? area.width / cellWidth : 0;
    if (cellWidth <= 0 || cellHeight <= 0 || perRow == 0) {
        log_printf("aSprite::addFramesFromImage. Cell %ix%i does not fit the rectangle width %i, no frames", cellWidth,
                   cellHeight, static_cast<int>(area.width));
        return;
    }
    if (count > static_cast<int>(MAX_FRAMES)) {
        log_printf("aSprite::addFramesFromImage. %i frames cut to %i", count, static_cast<int>(MAX_FRAMES));
        count = static_cast<int>(MAX_FRAMES);
    }
    // Because the clear has already happened, a count of 0 or less leaves the sprite with no
    // frames.
    if (count <= 0) return;
    m_frames->frames.reserve(static_cast<std::size_t>(count));
    // All the cells share the one handle that placeOf gives the image.
    const uint16_t place = m_frames->placeOf(image);
    for (int i = 0; i < count; ++i) {
        aRect cell;
        cell.Set(static_cast<int16_t>(area.x + cellWidth * (i % perRow)),
                 static_cast<int16_t>(area.y + static_cast<int64_t>(cellHeight) * (i / perRow)),
                 static_cast<uint16_t>(cellWidth), static_cast<uint16_t>(cellHeight));
        Frame frame;
        frame.rect = cell;
        frame.image = place;
        m_frames->frames.push_back(frame);
    }
    firstFrame();
}

// ---- navigation ----

void aSprite::setFrame(int index, int ticks) {
    const std::vector<Frame>& frames = m_frames->frames;
    if (frames.empty() || index < 0 || static_cast<std::size_t>(index) >= frames.size()) return;
    m_frame = static_cast<uint16_t>(index);
    // For example, setFrame(2) on a frame of 5 ticks leaves 5 ticks left, and setFrame(2, 70000)
    // stores INT16_MAX.
    m_ticksLeft = ticks > 0 ? storedTicks(ticks) : frames[m_frame].ticks;
}

void aSprite::firstFrame() {
    setFrame(0);
}

void aSprite::lastFrame() {
    if (!m_frames->frames.empty()) setFrame(static_cast<int>(m_frames->frames.size()) - 1);
}

bool aSprite::nextFrame() {
    const std::vector<Frame>& frames = m_frames->frames;
    if (frames.empty()) return false;
    // Trace for a frame of 3 ticks: calls one and two count down to 1 and return false, and call
    // three reaches 0 and moves on. Moving on loads the next frame's ticks, so the frame lasts 3
    // calls. With 0 ticks left, as after clearFrames, the first call moves on at once.
    if (m_ticksLeft != 0) --m_ticksLeft;
    if (m_ticksLeft != 0) return false;
    m_frame = m_frame + 1u >= frames.size() ? 0 : static_cast<uint16_t>(m_frame + 1);
    m_ticksLeft = frames[m_frame].ticks;
    return true;
}

bool aSprite::prevFrame() {
    const std::vector<Frame>& frames = m_frames->frames;
    if (frames.empty()) return false;
    if (m_ticksLeft != 0) --m_ticksLeft;
    if (m_ticksLeft != 0) return false;
    // An index of 0, or one past the end of the list, wraps to the last frame.
    m_frame = m_frame == 0 || m_frame > frames.size() ? static_cast<uint16_t>(frames.size() - 1)
                                                       : static_cast<uint16_t>(m_frame - 1);
    m_ticksLeft = frames[m_frame].ticks;
    return true;
}

int aSprite::getFrameTicks() const {
    const Frame* frame = getCurrentFrame();
    return frame != nullptr ? frame->ticks : 0;
}

int aSprite::getFrameWidth() const {
    const Frame* frame = getCurrentFrame();
    return frame != nullptr ? frame->rect.width : 0;
}

int aSprite::getFrameHeight() const {
    const Frame* frame = getCurrentFrame();
    return frame != nullptr ? frame->rect.height : 0;
}

uint32_t aSprite::getPixel(int x, int y) const {
    const Frame* frame = getCurrentFrame();
    const aImage* image = frame != nullptr ? m_frames->imageOf(*frame) : nullptr;
    if (image == nullptr) return 0;
    // x and y are taken from the top-left of the frame's rectangle, so (0, 0) is its corner in the
    // image.
    return image->GetPixel(frame->rect.x + x, frame->rect.y + y);
}

// ---- drawing ----

void aSprite::draw(const aVector2& position, uint32_t color, const aVector2* scale, float angle,
                   const aVector2* center) const {
    const Frame* frame = getCurrentFrame();
    // A hidden frame still counts its ticks in nextFrame and prevFrame, but is skipped here.
    if (frame == nullptr || frame->hidden != 0) return;
    if (const aImage* image = m_frames->imageOf(*frame)) {
        image->Draw(position, frame->rect, color, scale, angle, center, true);
    }
}

void aSprite::draw(int16_t x, int16_t y, uint32_t color, const aVector2* scale, float angle,
                   const aVector2* center) const {
    // The integer position is turned into floats and drawn through the vector overload.
    draw(aVector2{static_cast<float>(x), static_cast<float>(y)}, color, scale, angle, center);
}
