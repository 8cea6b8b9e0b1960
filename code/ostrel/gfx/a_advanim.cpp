/*
 * Loads sectioned text descriptions of frame animations and plays them. Each block section becomes
 * an aAdvAnimBlock that steps through its frames (image, source rectangle and displacement) at its
 * own frame rate, loop count and direction. The _Play_ section lists the blocks to run one after
 * another, and _General_ holds the cell size, speed, reverse, ping-pong and loop settings for the
 * whole list. aAdvAnim::Update hands the elapsed time to the current block, which moves at most
 * one frame per call and returns what it did not use. Update then moves on to the next entry when
 * a block stops, keeping a running frame number across the list.
 */
#include "gfx/a_advanim.h"

#include <cmath>
#include <cstdlib>

#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "util/a_file.h"
#include "util/a_string.h"
#include "util/a_tag_tokenizer.h"

namespace {

uint32_t readImagePixel(const aImage& image, int x, int y) {
    return image.GetPixel(x, y);
}

// This is the pixel reader HitTest uses, shared by every block. SetPixelReader swaps it, and null
// restores the image's own pixel lookup.
advAnim::PixelReader g_pixelReader = readImagePixel;

// The first key of that name wins; an absent key gives null.
const std::string* findKey(const aOptionsFile::Section& section, const char* key) {
    for (const auto& [name, value] : section.keys) {
        if (name == key) return &value;
    }
    return nullptr;
}

// Clamps rather than wraps: 3,000,000,000 becomes INT32_MAX.
int32_t toInt32(long long v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// Frame numbers count round modulo 2^32, as the play list's total does: a list with an entry that
// loops for ever, or with more frames than 32 bits hold, numbers its frames round.
int32_t wrapped(long long v) {
    // Example: 2^32 + 5 gives 5, and -1 stays -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(v)));
}

int32_t keyInt(const aOptionsFile::Section& section, const char* key, int32_t def) {
    const std::string* value = findKey(section, key);
    return value != nullptr ? string_atol(value->c_str()) : def;
}

}  // namespace

namespace advAnim {

void SetPixelReader(PixelReader reader) {
    g_pixelReader = reader != nullptr ? reader : readImagePixel;
}

// Keys are taken in file order. Texture sets the image for the AutoFrames and Frame keys after it,
// and keys before any Texture get a null image.
void aAdvAnimBlock::Load(aAdvAnim* owner, const aOptionsFile::Section& section, aImageManager* images,
                         const char* list) {
    m_owner = owner;
    const aImage* image = nullptr;
    TagTokenizer<char> tags("(", ")", "=");
    for (const auto& [key, value] : section.keys) {
        if (key == "Texture") {
            // Without an image manager no image is found; a null list is passed on as an empty
            // string.
            image = images != nullptr ? images->GetImage(value.c_str(), list != nullptr ? list : "") : nullptr;
        } else if (key == "AutoFrames") {
            AddAutoFrames(image, string_atol(value.c_str()), owner != nullptr && owner->GetPixelIndent());
        } else if (key == "Frame") {
            tags.Parse(value);
            bool tagged = false;
            aRect rect;
            long long disp[2] = {0, 0};
            for (tags.First(); !tags.IsEnd(); tags.Next()) {
                // Plain text between tags is skipped. Any tag, known or not, makes the value a
                // frame.
                if (tags.IsText()) continue;
                tagged = true;
                const std::string name = tags.GetKey();
                const std::string text = tags.GetValue();
                const char* p = text.c_str();
                if (name == "Rect") {
                    // Read as the C library reads "%hi %hi %hu %hu": each value cut to 16 bits.
                    long long v[4] = {0, 0, 0, 0};
                    for (long long& x : v) {
                        const std::size_t used = string_readLong(p, x);
                        // Reading stops at the first missing number and the rest stay 0, so a Rect
                        // with two numbers gives x and y and a zero size.
                        if (used == 0) break;
                        p += used;
                    }
                    rect.Set(static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]), static_cast<uint16_t>(v[2]),
                             static_cast<uint16_t>(v[3]));
                } else if (name == "Disp") {
                    // Disp reads up to two numbers the same way; they are clamped to 32 bits when
                    // the frame is added.
                    for (long long& x : disp) {
                        const std::size_t used = string_readLong(p, x);
                        if (used == 0) break;
                        p += used;
                    }
                }
            }
            if (tagged) AddFrame(image, rect, toInt32(disp[0]), toInt32(disp[1]));
        }
    }
}

void aAdvAnimBlock::AddFrame(const aImage* image, const aRect& rect, int32_t dispX, int32_t dispY) {
    aAdvAnimFrame frame;
    frame.image = image;
    frame.rect = rect;
    frame.dispX = dispX;
    frame.dispY = dispY;
    m_frames.push_back(frame);
}

// Slices the image into owner-sized cells, row by row from the top-left corner, one pixel apart
// when gap is set.
bool aAdvAnimBlock::AddAutoFrames(const aImage* image, int32_t count, bool gap) {
    if (image == nullptr || count <= 0 || m_owner == nullptr) return false;
    const int32_t w = m_owner->GetWidth(), h = m_owner->GetHeight();
    const int32_t imageWidth = image->GetWidth(), imageHeight = image->GetHeight();
    // Refused when the owner has no positive cell size or the image is smaller than one cell.
    if (w <= 0 || h <= 0 || imageWidth < w || imageHeight < h) return false;
    const int32_t g = gap ? 1 : 0;
    int32_t x = 0, y = 0;
    for (int32_t i = 0; i < count; ++i) {
        aRect rect;
        rect.Set(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(w), static_cast<uint16_t>(h));
        AddFrame(image, rect, 0, 0);
        // After each frame the position moves one cell plus the gap to the right while that left
        // edge stays inside the image. Otherwise it moves to the start of the next row while that
        // top edge stays inside. When neither holds, the method returns false at once, keeping the
        // frames already added.
        if (x + g + w < imageWidth) {
            x += g + w;
        } else if (y + g + h < imageHeight) {
            y += g + h;
            x = 0;
        } else {
            return false;
        }
    }
    return true;
}

// Copies the entry's settings and restarts from the first frame, or from the last when either the
// animation or the entry runs in reverse.
void aAdvAnimBlock::Start(const aAdvAnimPlayEntry& entry, float speed, bool animReverse) {
    m_fps = entry.fps;
    m_loops = entry.loops;
    m_reverse = entry.reverse;
    m_pingPong = entry.pingPong;
    m_speed = speed;
    m_animReverse = animReverse;
    // A block without frames never plays; the animation's Update then treats it as a finished
    // entry.
    if (m_frames.empty()) {
        m_playing = false;
        return;
    }
    m_playing = true;
    m_backwards = animReverse || entry.reverse;
    // A forward frame counts up from 0 to the frame time, a backward one down from the frame time
    // to 0. Example: 25 fps gives 0.04 s, and 0 or less gives 1/30 s.
    m_frameTime = 1.0f / static_cast<float>(m_fps > 0 ? m_fps : 30);
    const auto count = static_cast<int32_t>(m_frames.size());
    m_index = m_backwards ? count - 1 : 0;
    m_loopCounter = 0;
    m_time = m_backwards ? m_frameTime : 0.0f;
}

// Moves at most one frame. Returns the part of dt, in real time, that is left after that step; 0
// means all of dt was used inside the current frame. A stopped block returns all of dt.
float aAdvAnimBlock::Update(float dt) {
    if (!m_playing) return dt;
    // A speed of 0 or less holds the block where it is: the time passes without moving it. (The
    // leftover is divided by the speed, and would never be used up.)
    if (!(m_speed > 0.0f)) return 0.0f;
    const float step = dt * m_speed;
    const auto count = static_cast<int32_t>(m_frames.size());
    float leftover = 0.0f;
    if (m_backwards) {
        m_time -= step;
        if (m_time > 0.0f) return 0.0f;
        // Reaching exactly 0 also ends the frame; any overshoot below 0 is the leftover.
        leftover = m_time == 0.0f ? 0.0f : std::fabs(m_time) / m_speed;
        if (m_index != 0) {
            --m_index;
            m_time = m_frameTime;
            return leftover;
        }
    } else {
        m_time += step;
        if (m_time < m_frameTime) return 0.0f;
        // The leftover is divided by the speed to turn scaled time back into real time. Example:
        // frame time 0.1, speed 2, time 0.08 and dt 0.02 reach 0.12, so 0.01 s is returned and the
        // next frame starts at 0.
        leftover = (m_time - m_frameTime) / m_speed;
        if (m_index + 1 < count) {
            ++m_index;
            m_time = 0.0f;
            return leftover;
        }
    }
    // The last frame in the direction of travel has run out.
    if (m_loops != 0 && m_loopCounter + 1 >= m_loops) {
        m_playing = false;
        return leftover;
    }
    ++m_loopCounter;
    // Ping-pong turns round at each end; otherwise the next loop starts again from the same end.
    if (m_pingPong) m_backwards = !m_backwards;
    m_index = m_backwards ? count - 1 : 0;
    m_time = m_backwards ? m_frameTime : 0.0f;
    return leftover;
}

const aAdvAnimFrame* aAdvAnimBlock::GetCurrentFrame() const {
    if (m_index < 0 || static_cast<std::size_t>(m_index) >= m_frames.size()) return nullptr;
    return &m_frames[static_cast<std::size_t>(m_index)];
}

void aAdvAnimBlock::Draw(const aVector2* position, uint32_t color, const aVector2* scale) const {
    const aAdvAnimFrame* frame = GetCurrentFrame();
    if (frame == nullptr || frame->image == nullptr) return;
    const float sx = scale != nullptr ? scale->x : 1.0f, sy = scale != nullptr ? scale->y : 1.0f;
    const float px = position != nullptr ? position->x : 0.0f, py = position != nullptr ? position->y : 0.0f;
    // The displacement is scaled along with the frame. A null position draws from the origin, and
    // a null scale counts as 1 for the offset.
    const aVector2 at{px + static_cast<float>(frame->dispX) * sx, py + static_cast<float>(frame->dispY) * sy};
    frame->image->Draw(at, frame->rect, color, scale, 0.0f);
}

// The frame counts through all loops of this entry, from 0 to loops × frames - 1. An endless
// entry, or a stopped block, cannot be positioned.
bool aAdvAnimBlock::SetFrame(int32_t frame) {
    const auto count = static_cast<int32_t>(m_frames.size());
    if (!m_playing || m_loops == 0 || count == 0 || frame < 0 ||
        static_cast<int64_t>(frame) >= static_cast<int64_t>(m_loops) * count) {
        return false;
    }
    m_loopCounter = frame / count;
    if (m_animReverse) {
        m_loopCounter = m_loops - m_loopCounter - 1;
        m_backwards = true;
    } else {
        m_backwards = m_reverse;
    }
    // Example: 4 frames, 3 loops, no reverse and frame 6 give loop 1, turned backwards here, then
    // index 2, and then index 1 after the mirroring below.
    if (m_loopCounter != 0 && m_loopCounter % 2 == 1) m_backwards = !m_backwards;
    m_index = frame % count;
    if (m_loopCounter != 0 && m_loopCounter + 1 < m_loops && (m_backwards || m_animReverse)) {
        m_index = count - m_index - 1;
    }
    m_time = m_backwards ? m_frameTime : 0.0f;
    return true;
}

void aAdvAnimBlock::SetReverse(bool reverse) {
    // The current direction flips only while playing and when the flag really changes, so the
    // block turns round on the frame it shows.
    if (m_playing && reverse != m_animReverse) m_backwards = !m_backwards;
    m_animReverse = reverse;
}

int32_t aAdvAnimBlock::GetPlayLength(const aAdvAnimPlayEntry& entry) const {
    // -1 marks an endless entry; otherwise the length is loops times frames, clamped to 32 bits.
    if (entry.loops == 0) return -1;
    return toInt32(static_cast<long long>(entry.loops) * static_cast<long long>(m_frames.size()));
}

int32_t aAdvAnimBlock::GetFrameNumber() const {
    const auto count = static_cast<int32_t>(m_frames.size());
    // Counts frames in play order whatever the direction, because a backward index is mirrored.
    // Example: 5 frames, loop 1, going backwards at index 4 give 5. aAdvAnim::Update compares this
    // number before and after a step to see whether the frame changed.
    return wrapped(static_cast<long long>(count) * m_loopCounter + (m_backwards ? count - m_index - 1 : m_index));
}

uint32_t aAdvAnimBlock::HitTest(int16_t x, int16_t y) const {
    const aAdvAnimFrame* frame = GetCurrentFrame();
    if (frame == nullptr) return 0;
    // Coordinates are taken relative to the frame's displacement, and 64-bit differences keep
    // large displacements from overflowing. Points outside the frame's size, or a frame with no
    // image, give 0.
    const int64_t dx = static_cast<int64_t>(x) - frame->dispX, dy = static_cast<int64_t>(y) - frame->dispY;
    if (dx < 0 || dy < 0 || dx >= frame->rect.width || dy >= frame->rect.height || frame->image == nullptr) return 0;
    // The rectangle may reach past the image: the image answers 0 there.
    return g_pixelReader(*frame->image, frame->rect.x + static_cast<int>(dx), frame->rect.y + static_cast<int>(dy));
}

bool aAdvAnimBlock::GetFrameRect(aRect& rect) const {
    const aAdvAnimFrame* frame = GetCurrentFrame();
    if (frame == nullptr) return false;
    // Gives the frame's displacement and size, unscaled, rather than its place in the texture.
    rect.Set(static_cast<int16_t>(frame->dispX), static_cast<int16_t>(frame->dispY), frame->rect.width,
             frame->rect.height);
    return true;
}

}  // namespace advAnim

aAdvAnim::aAdvAnim(const aAdvAnim& other)
    : m_name(other.m_name),
      m_speed(other.m_speed),
      m_loops(other.m_loops),
      m_reverse(other.m_reverse),
      m_pingPong(other.m_pingPong),
      m_pixelIndent(other.m_pixelIndent),
      m_width(other.m_width),
      m_height(other.m_height),
      m_playing(other.m_playing),
      m_paused(other.m_paused),
      m_showStopped(other.m_showStopped),
      m_totalFrames(other.m_totalFrames),
      m_frame(other.m_frame),
      m_entry(other.m_entry),
      m_loopCounter(other.m_loopCounter),
      m_backwards(other.m_backwards),
      m_stallLogged(other.m_stallLogged),
      m_blocks(other.m_blocks),
      m_playList(other.m_playList) {
    // Blocks point back at their animation. This call points the copied blocks at this object, so
    // AddAutoFrames does not read the source's cell size.
    FixOwners();
}

aAdvAnim& aAdvAnim::operator=(const aAdvAnim& other) {
    if (&other == this) return *this;
    m_name = other.m_name;
    m_speed = other.m_speed;
    m_loops = other.m_loops;
    m_reverse = other.m_reverse;
    m_pingPong = other.m_pingPong;
    m_pixelIndent = other.m_pixelIndent;
    m_width = other.m_width;
    m_height = other.m_height;
    m_playing = other.m_playing;
    m_paused = other.m_paused;
    m_showStopped = other.m_showStopped;
    m_totalFrames = other.m_totalFrames;
    m_frame = other.m_frame;
    m_entry = other.m_entry;
    m_loopCounter = other.m_loopCounter;
    m_backwards = other.m_backwards;
    m_stallLogged = other.m_stallLogged;
    m_blocks = other.m_blocks;
    m_playList = other.m_playList;
    FixOwners();
    return *this;
}

void aAdvAnim::FixOwners() {
    for (auto& [name, block] : m_blocks) block.SetOwner(this);
}

// A missing file returns false with nothing changed. Otherwise the name is the file name up to its
// last dot, and a name without a dot is kept whole. Example: "walk.anim" gives "walk".
bool aAdvAnim::Load(const char* path, aImageManager* images, const char* list) {
    const char* p = path != nullptr ? path : "";
    if (!file_exists(p)) {
        log_printf("aAdvAnim::Load(). File '%s' not exist!", p);
        return false;
    }
    aOptionsFile file;
    file.load(p);
    const std::string fileName = file_getName(p);
    m_name = fileName.substr(0, fileName.rfind('.'));
    Parse(file, images, list);
    return true;
}

bool aAdvAnim::LoadFromMemory(const char* text, std::size_t length, const char* name, aImageManager* images,
                              const char* list) {
    aOptionsFile file;
    // Null text reads as empty. The name is used only to name the options file and the animation.
    file.loadFromMemory(text != nullptr ? text : "", text != nullptr ? length : 0, name != nullptr ? name : "");
    const std::string fileName = file_getName(name != nullptr ? name : "");
    m_name = fileName.substr(0, fileName.rfind('.'));
    Parse(file, images, list);
    return true;
}

// Sections are handled in file order, so _General_ must come before any block whose AutoFrames
// needs its Width, Height and PixelIndent. A repeated block name loads into the same block again,
// adding frames.
void aAdvAnim::Parse(const aOptionsFile& file, aImageManager* images, const char* list) {
    for (const aOptionsFile::Section& section : file.sections()) {
        if (section.name == "_General_") {
            ReadGeneral(section);
        } else if (section.name == "_Play_") {
            ReadPlayList(section);
        } else {
            auto [it, added] = m_blocks.try_emplace(section.name, this);
            it->second.Load(this, section, images, list);
        }
    }
    m_totalFrames = 0;
    // The total adds each entry's play length modulo 2^32, with an endless entry counting -1.
    // Example: lengths 8 and 12 give 20.
    for (const aAdvAnimPlayEntry& entry : m_playList) {
        // A block no section defines is empty.
        auto [it, added] = m_blocks.try_emplace(entry.blockName, this);
        m_totalFrames = static_cast<int32_t>(static_cast<uint32_t>(m_totalFrames) +
                                             static_cast<uint32_t>(it->second.GetPlayLength(entry)));
    }
    // Play positions everything at the start; the playing flag then goes back to the AutoStart
    // value, so without it the animation stays stopped.
    const bool autoStart = m_playing;
    Play();
    m_playing = autoStart;
    m_paused = false;
}

void aAdvAnim::ReadGeneral(const aOptionsFile::Section& section) {
    m_width = keyInt(section, "Width", 0);
    m_height = keyInt(section, "Height", 0);
    // A finite speed of 0 or less is kept, and the blocks then hold their frame.
    if (const std::string* speed = findKey(section, "Speed")) {
        float v = 0.0f;
        string_readFloat(speed->c_str(), v, false);
        // A speed past the limit would take ages to use up the elapsed time in frame steps.
        if (!std::isfinite(v)) {
            log_printf("aAdvAnim. Speed '%s' in '%s' is no number, 1 used", speed->c_str(), m_name.c_str());
            m_speed = 1.0f;
        } else if (v > MAX_SPEED) {
            log_printf("aAdvAnim. Speed '%s' in '%s' is too large, %g used", speed->c_str(), m_name.c_str(),
                       static_cast<double>(MAX_SPEED));
            m_speed = MAX_SPEED;
        } else {
            m_speed = v;
        }
    } else {
        m_speed = 1.0f;
    }
    m_reverse = keyInt(section, "Reverse", 0) != 0;
    m_backwards = m_reverse;
    m_pingPong = keyInt(section, "PingPong", 0) != 0;
    m_pixelIndent = keyInt(section, "PixelIndent", 0) != 0;
    m_playing = keyInt(section, "AutoStart", 0) != 0;
    m_showStopped = keyInt(section, "ShowStoped", 0) != 0;
    // NLoops defaults to 1; 0 loops the play list for ever.
    m_loops = keyInt(section, "NLoops", 1);
}

void aAdvAnim::ReadPlayList(const aOptionsFile::Section& section) {
    TagTokenizer<char> tags("(", ")", "=");
    // Each key becomes one entry, in file order. The Fps, NLoops, Reverse and PingPong tags set
    // its fields, and other tags are ignored.
    for (const auto& [key, value] : section.keys) {
        aAdvAnimPlayEntry entry;
        entry.blockName = key;
        tags.Parse(value);
        for (tags.First(); !tags.IsEnd(); tags.Next()) {
            if (tags.IsText()) continue;
            const std::string name = tags.GetKey();
            const int32_t v = string_atol(tags.GetValue().c_str());
            if (name == "Fps") {
                entry.fps = v;
            } else if (name == "NLoops") {
                entry.loops = v;
            } else if (name == "Reverse") {
                entry.reverse = v != 0;
            } else if (name == "PingPong") {
                entry.pingPong = v != 0;
            }
        }
        // A frame time of zero or less would never use up the elapsed time.
        if (entry.fps <= 0) {
            log_printf("aAdvAnim. Fps %d of block '%s' in '%s' is not positive, 30 used", entry.fps, key.c_str(),
                       m_name.c_str());
            entry.fps = 30;
        } else if (entry.fps > MAX_FPS) {
            log_printf("aAdvAnim. Fps %d of block '%s' in '%s' is too large, %d used", entry.fps, key.c_str(),
                       m_name.c_str(), MAX_FPS);
            entry.fps = MAX_FPS;
        }
        m_playList.push_back(std::move(entry));
    }
}

// Null when the entry index is outside the list or its block is missing.
advAnim::aAdvAnimBlock* aAdvAnim::GetCurrentBlock() {
    if (m_entry < 0 || static_cast<std::size_t>(m_entry) >= m_playList.size()) return nullptr;
    const auto it = m_blocks.find(m_playList[static_cast<std::size_t>(m_entry)].blockName);
    return it != m_blocks.end() ? &it->second : nullptr;
}

const advAnim::aAdvAnimBlock* aAdvAnim::GetCurrentBlock() const {
    return const_cast<aAdvAnim*>(this)->GetCurrentBlock();
}

// Starts from the first entry, or from the last with the list reversed, and sets the running frame
// to 0 or to the total - 1. Playing only becomes true when that entry's block exists.
void aAdvAnim::Play() {
    if (m_playList.empty()) return;
    m_backwards = m_reverse;
    m_entry = m_backwards ? static_cast<int32_t>(m_playList.size()) - 1 : 0;
    m_frame = m_backwards ? wrapped(static_cast<long long>(m_totalFrames) - 1) : 0;
    m_loopCounter = 0;
    if (advAnim::aAdvAnimBlock* block = GetCurrentBlock()) {
        block->Start(m_playList[static_cast<std::size_t>(m_entry)], m_speed, m_backwards);
        m_playing = true;
    }
}

void aAdvAnim::StartEntry() {
    if (advAnim::aAdvAnimBlock* block = GetCurrentBlock()) {
        block->Start(m_playList[static_cast<std::size_t>(m_entry)], m_speed, m_backwards);
        OnPlayEntryStarted();
    }
}

void aAdvAnim::Update(float dt) {
    // A stopped or paused animation, zero time or a non-finite dt changes nothing.
    if (!m_playing || m_paused || dt == 0.0f || !std::isfinite(dt)) return;
    const auto entries = static_cast<int32_t>(m_playList.size());
    // Entries entered since time was last used: past two walks over the list (there and back
    // with ping-pong) no entry can play, and the time would never be used up.
    int32_t idleMoves = 0;
    bool startNext = false;
    // Each pass runs one frame step of the current block, and the loop goes on while time is left.
    for (;;) {
        advAnim::aAdvAnimBlock* block = GetCurrentBlock();
        if (block == nullptr) {
            m_playing = false;
            return;
        }
        // A pending entry is started at the head of the pass, after its block has been looked up
        // again.
        if (startNext) {
            startNext = false;
            block->Start(m_playList[static_cast<std::size_t>(m_entry)], m_speed, m_backwards);
            OnPlayEntryStarted();
        }
        const int32_t before = block->GetFrameNumber();
        const float left = block->Update(dt);
        // A step that changes the block's frame moves the running frame one step in the direction
        // the list is going.
        if (block->GetFrameNumber() != before) {
            m_frame = wrapped(static_cast<long long>(m_frame) + (m_backwards ? -1 : 1));
            OnFrameChanged();
        }
        // Any time used shows that some entry plays, so the idle count starts again.
        if (left < dt) idleMoves = 0;
        dt = left;
        if (block->IsPlaying()) {
            if (dt == 0.0f) return;
            continue;
        }
        const int32_t next = m_entry + (m_backwards ? -1 : 1);
        // Moving on to the next entry counts as one frame step of the running frame.
        if (next >= 0 && next < entries) {
            m_frame = wrapped(static_cast<long long>(m_frame) + (m_backwards ? -1 : 1));
            OnFrameChanged();
            m_entry = next;
        } else {
            // At the end of the list, play stops when its loops are used up. Otherwise another
            // round starts from the proper end, turning round under ping-pong.
            OnPlayListEnd();
            if (m_loops != 0 && m_loopCounter + 1 >= m_loops) {
                m_playing = false;
                return;
            }
            ++m_loopCounter;
            if (m_pingPong) m_backwards = !m_backwards;
            m_frame = m_backwards ? wrapped(static_cast<long long>(m_totalFrames) - 1) : 0;
            m_entry = m_backwards ? entries - 1 : 0;
        }
        // Example: with 3 entries, the 8th entry change without any time used stops the animation.
        if (++idleMoves > 2 * entries + 1) {
            if (!m_stallLogged) {
                log_printf("aAdvAnim::Update(). Animation '%s' has no frame to play, stopped", m_name.c_str());
                m_stallLogged = true;
            }
            m_playing = false;
            return;
        }
        // With no time left, the new entry starts at once so that it shows its first frame.
        // Otherwise it starts at the head of the next pass.
        if (dt == 0.0f) {
            StartEntry();
            return;
        }
        startNext = true;
    }
}

void aAdvAnim::Draw(const aVector2* position, uint32_t color, const aVector2* scale) const {
    // A stopped animation is drawn, on its current frame, only when ShowStoped is set.
    if (!m_playing && !m_showStopped) return;
    if (const advAnim::aAdvAnimBlock* block = GetCurrentBlock()) block->Draw(position, color, scale);
}

bool aAdvAnim::SetFrame(int32_t frame) {
    // The unsigned compare also turns away negative frames.
    if (m_playList.empty() || !m_playing || static_cast<uint32_t>(frame) >= static_cast<uint32_t>(m_totalFrames)) {
        return false;
    }
    int64_t sum = 0;
    for (std::size_t i = 0; i < m_playList.size(); ++i) {
        const aAdvAnimPlayEntry& entry = m_playList[i];
        const auto it = m_blocks.find(entry.blockName);
        if (it == m_blocks.end()) continue;
        const int32_t length = it->second.GetPlayLength(entry);
        // Any endless entry met before the frame is found makes the call fail.
        if (length == -1) return false;
        if (frame >= sum && frame < sum + length) {
            m_frame = frame;
            m_entry = static_cast<int32_t>(i);
            it->second.Start(entry, m_speed, m_backwards);
            // Example: lengths 8 and 12 put frame 10 in the second entry, at its block frame 2.
            // The block is restarted first because its SetFrame needs it playing.
            return it->second.SetFrame(static_cast<int32_t>(frame - sum));
        }
        sum += length;
    }
    return false;
}

void aAdvAnim::SetReverse(bool reverse) {
    // The flag is kept for the next Play. A playing animation also turns round now, on its current
    // block.
    m_reverse = reverse;
    if (!m_playing) return;
    m_backwards = reverse;
    if (advAnim::aAdvAnimBlock* block = GetCurrentBlock()) block->SetReverse(reverse);
}

uint32_t aAdvAnim::HitTest(int16_t x, int16_t y) const {
    const advAnim::aAdvAnimBlock* block = GetCurrentBlock();
    return block != nullptr ? block->HitTest(x, y) : 0;
}

bool aAdvAnim::GetFrameRect(aRect& rect) const {
    const advAnim::aAdvAnimBlock* block = GetCurrentBlock();
    return block != nullptr && block->GetFrameRect(rect);
}
