#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

#include "util/a_log.h"
#include "geom/a_rect.h"

class aGraphServer;

// What a Flash movie's header says about it.
struct aSwfHeader {
    char signature = 0;  // 'F' plain, 'C' zlib, 'Z' LZMA
    uint8_t version = 0;
    uint32_t fileLength = 0;  // as written; never trusted for sizes
    int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;  // frame rectangle in twips
    int width = 0;   // pixels (twips / 20)
    int height = 0;
    float frameRate = 0.0f;  // frames per second; 0 when the header says 0
    uint16_t frameCount = 0;
};

// Reads the header of a movie held in memory, never past `size` bytes; a compressed body is inflated
// only as far as the header needs. False on an unknown or unsupported signature or a truncated header
// (the reason goes to *error when given). The frame count and rate are returned as written.
bool swf_readHeader(const uint8_t* data, std::size_t size, aSwfHeader& header, const char** error = nullptr);

// A Flash movie player. No Flash runtime exists here: the player reads the movie's header (size, frame
// rate, frame count) and runs its timeline on the engine's clock without drawing, so that everything
// that waits for a movie to end goes on as it would. Time passes only while the movie runs: after play,
// with no pause pending, before its end. Main thread only.
class aFlashPlayer {
public:
    aFlashPlayer();
    virtual ~aFlashPlayer();
    aFlashPlayer(const aFlashPlayer&) = delete;
    aFlashPlayer& operator=(const aFlashPlayer&) = delete;

    // Reads the movie (a virtual path) and puts it at its first frame, stopped, with the display size.
    // False when the file is missing, its header unknown or truncated, or it has no frames.
    bool load(const char* path, int width, int height);
    // The same over a movie already in memory; `name` is only for the log.
    bool loadFromMemory(const uint8_t* data, std::size_t size, int width, int height, const char* name = "");

    void setSize(int width, int height);
    bool createBuffer();
    // Movies are not shown: this only notes the frame a drawing would show.
    void draw(float x, float y, const aRect& rect, uint32_t color, const aVector2* scale = nullptr,
              float angle = 0.0f, const aVector2* centre = nullptr);

    // Starts (or goes on) and clears every pending pause. A movie that has ended stays ended.
    void play();
    // true adds a pause (the first one stops the movie); false undoes one, and the movie runs again when
    // none is left. Undoing with no pause pending does nothing.
    void pause(bool paused);
    bool isPlaying();
    void setLoop(bool loop);

    // The pause step for every live player; the application calls it when it is paused or resumed.
    static void pauseAll(bool paused);

    // The timeline.
    bool hasMovie() const { return m_frameCount > 0; }
    int getCurrentFrame();
    int getTotalFrames() const { return m_frameCount; }
    float getFrameRate() const { return m_frameRate; }
    bool isLooping() const { return m_loop; }
    int getPauseCount() const { return m_pauseCount; }
    // The movie's own size from its header, and the display size given to load / setSize.
    int getMovieWidth() const { return m_movieWidth; }
    int getMovieHeight() const { return m_movieHeight; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    // The frame last taken by draw (-1 before the first draw of the loaded movie).
    int getRenderedFrame() const { return m_renderedFrame; }

private:
    bool running() const { return m_started && m_pauseCount == 0 && !m_ended && m_frameCount > 0; }
    // Moves the timeline up to now.
    void advance();

    aGraphServer* m_graphServer = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_pauseCount = 0;

    int m_movieWidth = 0;
    int m_movieHeight = 0;
    int m_frameCount = 0;
    float m_frameRate = 12.0f;
    bool m_loop = false;
    bool m_started = false;
    bool m_ended = false;
    double m_time = 0.0;      // seconds into the movie
    uint64_t m_stamp = 0;     // clock counter when the timeline was last moved
    int m_renderedFrame = -1;
};

// Every live player.
extern std::set<aFlashPlayer*> g_flashPlayers;
