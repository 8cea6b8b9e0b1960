#pragma once

// What every fuzz target shares: a private game folder on disk as the file layer's "home" root, the
// log captured in memory (so that every message is still formatted) and inputs that carry files.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class aGraphServer;
class aImageManager;

namespace fuzz {

// The target's body: every fuzz_<name>.cpp defines it. The entry point libFuzzer calls lives in the
// support library; after each input it resets what the input left in the long-lived objects (the
// recording device's call list, the file layer's caches, the captured log), so that an input ends
// with as many blocks freed as allocated and the leak check stays quiet unless something leaks.
int testOne(const uint8_t* data, std::size_t size);

// Once per process: makes the game folder (roots "home" and "gamedata" point at it; any further
// root names given are made as folders below it and assigned too), removed again at exit.
void init(std::initializer_list<const char*> extraRoots = {});

// Once per process: an application object and a graphics server on the recording device (no window,
// no GPU; textures keep their pixels in memory), hi-colour mode, 1024 x 768, largest texture 4096.
void initGraphics();

// The graphics server of initGraphics.
aGraphServer* graphics();

// Once per process (after initGraphics): an image manager holding the pictures "a" (PNG), "b" (JPEG),
// "c" (BMP) and "d" (JNG) of the files "Images/a.png" ... in the image list "list".
aImageManager& pictures();

// Once per process: the sound layer without an output device (a clock moves positions on), and the
// files "Sounds/a.wav" and "Sounds/b.ogg" in the game folder. Without oggVorbis, "b.ogg" holds WAV
// data too (the decoder goes by the data): targets of the list readers load the files their lines
// name on every input, and the Vorbis decoder's set-up would cost most of it (the sound_sample
// target covers Vorbis).
void initSound(bool oggVorbis = true);

// The game folder's real path, with its trailing '/'.
const std::string& home();

// Writes a file below the game folder (folders made as needed) and tells the file layer.
void putFile(const std::string& relative, std::string_view data);
void removeFile(const std::string& relative);

// Empties the captured log; every target calls it once per input so the log stays small.
void clearLog();
const std::string& log();

// Splits an input into parts at each separator line "\n====\n": part 0 is the input proper, the
// others stand for files it may include. At most maxParts parts; the last takes the rest.
std::vector<std::string_view> splitParts(const uint8_t* data, std::size_t size, std::size_t maxParts);

// Writes part i (i >= 1) as files[i - 1] and removes the files no part stands for, so that an input
// never sees the files of the one before.
void putParts(const std::vector<std::string_view>& parts, const std::vector<std::string>& files);

// Reads values off the front of an input (for targets that need a few choices besides the bytes).
class Bytes {
public:
    Bytes(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }
    std::string_view rest() const {
        return {reinterpret_cast<const char*>(m_data) + m_pos, m_size - m_pos};
    }
    std::size_t left() const { return m_size - m_pos; }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

}  // namespace fuzz
