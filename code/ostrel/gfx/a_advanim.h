#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "util/a_log.h"
#include "util/a_options_file.h"
#include "geom/a_rect.h"

class aImage;
class aImageManager;
class aAdvAnim;

// One frame of a block: a rectangle of an image and its offset from the animation's position.
struct aAdvAnimFrame {
    const aImage* image = nullptr;  // held by the image manager; null draws nothing
    aRect rect;
    int32_t dispX = 0;
    int32_t dispY = 0;
};

// One line of the play list: the block it plays and how.
struct aAdvAnimPlayEntry {
    std::string blockName;
    int32_t fps = 30;
    int32_t loops = 1;  // 0: for ever
    bool reverse = false;
    bool pingPong = false;
};

namespace advAnim {

// How hit tests read a frame's pixel. Tests install a reader of their own; null puts back the
// image's own pixel read.
using PixelReader = uint32_t (*)(const aImage& image, int x, int y);
void SetPixelReader(PixelReader reader);

// A named strip of frames, played by the play entries that name it.
class aAdvAnimBlock {
public:
    explicit aAdvAnimBlock(aAdvAnim* owner = nullptr) : m_owner(owner) {}
    virtual ~aAdvAnimBlock() = default;
    aAdvAnimBlock(const aAdvAnimBlock&) = default;
    aAdvAnimBlock& operator=(const aAdvAnimBlock&) = default;

    // Reads the block's keys in file order: "Texture", "AutoFrames", "Frame".
    void Load(aAdvAnim* owner, const aOptionsFile::Section& section, aImageManager* images, const char* list);
    void AddFrame(const aImage* image, const aRect& rect, int32_t dispX, int32_t dispY);
    // Cuts count cells of the owner's width x height from the image, row by row, a pixel apart
    // with gap. False (and nothing more cut) when the image or the count runs out.
    bool AddAutoFrames(const aImage* image, int32_t count, bool gap);

    void Start(const aAdvAnimPlayEntry& entry, float speed, bool animReverse);
    // Advances at most one frame; returns the elapsed time it did not use.
    float Update(float dt);
    void Draw(const aVector2* position, uint32_t color, const aVector2* scale) const;
    bool SetFrame(int32_t frame);
    void SetReverse(bool reverse);
    // loops x frame count, or -1 when the entry loops for ever.
    int32_t GetPlayLength(const aAdvAnimPlayEntry& entry) const;
    int32_t GetFrameNumber() const;
    // The ARGB pixel under the point (relative to the animation's position), 0 outside the frame.
    uint32_t HitTest(int16_t x, int16_t y) const;
    bool GetFrameRect(aRect& rect) const;

    const aAdvAnimFrame* GetCurrentFrame() const;
    const std::vector<aAdvAnimFrame>& GetFrames() const { return m_frames; }
    bool IsPlaying() const { return m_playing; }
    bool IsBackwards() const { return m_backwards; }
    int32_t GetFrameIndex() const { return m_index; }
    int32_t GetLoopCounter() const { return m_loopCounter; }
    float GetTime() const { return m_time; }
    void SetOwner(aAdvAnim* owner) { m_owner = owner; }

private:
    std::vector<aAdvAnimFrame> m_frames;
    aAdvAnim* m_owner = nullptr;
    int32_t m_fps = 30;
    int32_t m_loops = 1;
    bool m_reverse = false;
    bool m_pingPong = false;
    float m_speed = 1.0f;
    bool m_animReverse = false;
    bool m_playing = false;
    bool m_backwards = false;
    int32_t m_index = 0;
    float m_time = 0.0f;
    float m_frameTime = 1.0f / 30.0f;
    int32_t m_loopCounter = 0;
};

}  // namespace advAnim

// A layered animation: named blocks of frames cut from images, and a play list that plays the
// blocks one after another, each at its own frame rate, loop count and direction, with reverse
// and ping-pong for the whole list. Described by an ".ini" file:
//     [_General_]  Width, Height, Speed, Reverse, PingPong, PixelIndent, AutoStart, ShowStoped, NLoops
//     [_Play_]     block = (Fps=12)(NLoops=0)(Reverse=1)(PingPong=1)
//     [block]      Texture = image, AutoFrames = n, Frame = (Rect=x y w h)(Disp=x y)
// The manager loads each file once; users play copies.
class aAdvAnim {
public:
    static constexpr int32_t MAX_FPS = 1000;
    static constexpr float MAX_SPEED = 1000.0f;

    aAdvAnim() = default;
    aAdvAnim(const aAdvAnim& other);
    aAdvAnim& operator=(const aAdvAnim& other);
    virtual ~aAdvAnim() = default;

    // Reads the file; its textures come from the image manager's list. False (logged) when the
    // file does not exist.
    bool Load(const char* path, aImageManager* images, const char* list);
    // The same from a text in memory; name stands for the path.
    bool LoadFromMemory(const char* text, std::size_t length, const char* name, aImageManager* images,
                        const char* list);

    // Starts from the first play entry (the last one when reversed).
    void Play();
    void Update(float dt);
    // The current frame, when playing or when stopped frames are shown.
    void Draw(const aVector2* position, uint32_t color, const aVector2* scale) const;
    // Jumps to a frame counted over the whole play list.
    bool SetFrame(int32_t frame);
    void SetReverse(bool reverse);
    uint32_t HitTest(int16_t x, int16_t y) const;
    bool GetFrameRect(aRect& rect) const;
    advAnim::aAdvAnimBlock* GetCurrentBlock();
    const advAnim::aAdvAnimBlock* GetCurrentBlock() const;

    const std::string& GetName() const { return m_name; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    bool GetPixelIndent() const { return m_pixelIndent; }
    float GetSpeed() const { return m_speed; }
    int32_t GetLoops() const { return m_loops; }
    bool IsReverse() const { return m_reverse; }
    bool IsPingPong() const { return m_pingPong; }
    // Whether the play list turns round at its ends (the file's "PingPong" until set).
    void SetPingPong(bool pingPong) { m_pingPong = pingPong; }
    bool IsPlaying() const { return m_playing; }
    void SetPlaying(bool playing) { m_playing = playing; }
    bool IsPaused() const { return m_paused; }
    void SetPaused(bool paused) { m_paused = paused; }
    bool IsShowStopped() const { return m_showStopped; }
    void SetShowStopped(bool show) { m_showStopped = show; }
    int32_t GetTotalFrames() const { return m_totalFrames; }
    int32_t GetFrameNumber() const { return m_frame; }
    int32_t GetCurrentEntry() const { return m_entry; }
    int32_t GetLoopCounter() const { return m_loopCounter; }
    bool IsBackwards() const { return m_backwards; }
    const std::map<std::string, advAnim::aAdvAnimBlock>& GetBlocks() const { return m_blocks; }
    const std::vector<aAdvAnimPlayEntry>& GetPlayList() const { return m_playList; }

protected:
    virtual void OnFrameChanged() {}
    virtual void OnPlayEntryStarted() {}
    virtual void OnPlayListEnd() {}

private:
    void Parse(const aOptionsFile& file, aImageManager* images, const char* list);
    void ReadGeneral(const aOptionsFile::Section& section);
    void ReadPlayList(const aOptionsFile::Section& section);
    void FixOwners();
    // Starts the block of the current entry (when it exists) and tells the hook.
    void StartEntry();

    std::string m_name;
    float m_speed = 1.0f;
    int32_t m_loops = 1;
    bool m_reverse = false;
    bool m_pingPong = false;
    bool m_pixelIndent = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_playing = false;
    bool m_paused = false;
    bool m_showStopped = false;
    int32_t m_totalFrames = 0;
    int32_t m_frame = 0;
    int32_t m_entry = 0;
    int32_t m_loopCounter = 0;
    bool m_backwards = false;
    bool m_stallLogged = false;
    std::map<std::string, advAnim::aAdvAnimBlock> m_blocks;
    std::vector<aAdvAnimPlayEntry> m_playList;
};
