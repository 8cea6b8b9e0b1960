// The demo's sounds: short WAV tones for everything the game plays by name, the main menu's
// ambience, and three Ogg Vorbis music loops, with the lists the managers read.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "demogen_media.h"
#include "demogen_parts.h"

namespace demogen {

bool Output::makeFolderOf(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) {
        error = "cannot make the folder of " + path;
        return false;
    }
    return true;
}

bool Output::png(const std::string& path, const Canvas& canvas, bool alpha) {
    return makeFolderOf(path) && writePng(path, canvas, alpha, error) && done(path);
}

bool Output::text(const std::string& path, const std::string& content) {
    if (!makeFolderOf(path)) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    file.close();
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return done(path);
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kToneRate = 22050;
constexpr int kMusicRate = 22050;

// ---- tones ----

struct Tone {
    const char* name;
    double seconds;
    float volume;  // the list's volume for the sound
    // The sample at a time in seconds, -1 .. 1.
    std::function<double(double)> wave;
};

double decaying(double t, double tau) {
    if (t < 0) return 0;
    const double attack = std::min(1.0, t / 0.005);
    return attack * std::exp(-t / tau);
}

// A note that starts at `start` seconds.
double note(double t, double start, double freq, double tau) {
    return t < start ? 0.0 : std::sin(2 * kPi * freq * (t - start)) * decaying(t - start, tau);
}

// A bell-like note: a few partials that die away at different speeds.
double bell(double t, double start, double freq, double tau) {
    return (note(t, start, freq, tau) + 0.5 * note(t, start, freq * 2.01, tau * 0.6) +
            0.25 * note(t, start, freq * 3.02, tau * 0.4)) /
           1.75;
}

// A tone whose pitch glides from one frequency to another over the whole length.
double glide(double t, double seconds, double from, double to) {
    const double k = std::log(to / from) / seconds;
    const double phase = 2 * kPi * from * (std::exp(k * t) - 1) / k;
    const double envelope = std::min(1.0, t / 0.02) * std::min(1.0, (seconds - t) / 0.08);
    return std::sin(phase) * std::max(0.0, envelope);
}

// Noise from a fixed sequence, the same on every run.
class Noise {
public:
    double next() {
        m_seed = m_seed * 1103515245u + 12345u;
        return static_cast<double>((m_seed >> 8) & 0xFFFF) / 32768.0 - 1.0;
    }

private:
    uint32_t m_seed = 20261214u;
};

const Tone kTones[] = {
    {"click", 0.2, 0.8f, [](double t) { return note(t, 0, 1320, 0.03); }},
    {"pickup", 0.3, 0.7f, [](double t) { return note(t, 0, 660, 0.06) * (t < 0.15) + note(t, 0.15, 990, 0.06); }},
    {"chime", 0.5, 0.6f, [](double t) { return bell(t, 0, 880, 0.15); }},
    // The options dialog plays it when a volume slider is let go.
    {"test_volume", 0.3, 0.8f, [](double t) { return note(t, 0, 740, 0.08); }},
    // A room's clicks: on a hidden object, a quest item, an item taken on the cursor, a miss.
    {"object_click_good", 0.25, 0.8f, [](double t) { return bell(t, 0, 1046.5, 0.06); }},
    {"pick_quest_item", 0.5, 0.8f,
     [](double t) { return (note(t, 0, 523.3, 0.1) + note(t, 0.1, 659.3, 0.1) + note(t, 0.2, 784, 0.15)) / 1.5; }},
    {"pick_item_on_cursor", 0.3, 0.8f, [](double t) { return (note(t, 0, 784, 0.05) + note(t, 0.1, 1174.7, 0.08)) / 1.2; }},
    {"object_click_bad", 0.25, 0.7f,
     [](double t) {
         const double s = std::sin(2 * kPi * 150 * t);
         return (s > 0 ? 0.6 : -0.6) * decaying(t, 0.08);
     }},
    // Found an evidence, an investigation card; a message, a hint, a tip appear.
    {"found_clue", 0.8, 0.8f, [](double t) { return (bell(t, 0, 1318.5, 0.2) + bell(t, 0.12, 1975.5, 0.25)) / 1.4; }},
    {"found_inv_card", 0.8, 0.8f,
     [](double t) {
         double v = 0;
         for (int i = 0; i < 5; ++i) v += bell(t, 0.06 * i, 1046.5 * std::pow(2.0, i / 4.0), 0.15);
         return v / 2.5;
     }},
    {"message_appear", 0.3, 0.7f, [](double t) { return glide(t, 0.3, 500, 700) * decaying(t, 0.12); }},
    {"show_hint", 0.6, 0.7f,
     [](double t) {
         double v = 0;
         for (int i = 0; i < 6; ++i) v += note(t, 0.05 * i, 1568 + 220 * i, 0.07);
         return v / 2.0;
     }},
    {"show_tip", 0.5, 0.7f, [](double t) { return (bell(t, 0, 880, 0.12) + bell(t, 0.15, 1318.5, 0.15)) / 1.3; }},
    // The inventory: an item put back, an item taken.
    {"inventory_item_put", 0.2, 0.8f, [](double t) { return note(t, 0, 220, 0.04) + 0.3 * note(t, 0, 440, 0.02); }},
    {"inventory_item_take", 0.2, 0.8f, [](double t) { return note(t, 0, 440, 0.04) + 0.3 * note(t, 0, 880, 0.02); }},
    // A dialog opens; a close-up zooms in and out.
    {"dialog_show", 0.35, 0.6f, [](double t) { return glide(t, 0.35, 300, 600); }},
    {"closeup_zoomin", 0.4, 0.6f, [](double t) { return glide(t, 0.4, 400, 900); }},
    {"closeup_zoomout", 0.4, 0.6f, [](double t) { return glide(t, 0.4, 900, 400); }},
    // A location and the whole investigation are done.
    {"location_completed", 1.0, 0.8f,
     [](double t) { return (bell(t, 0, 523.3, 0.3) + bell(t, 0.15, 659.3, 0.3) + bell(t, 0.3, 784, 0.4)) / 2; }},
    {"investigation_completed", 1.8, 0.8f,
     [](double t) {
         const double notes[] = {523.3, 659.3, 784, 1046.5};
         double v = 0;
         for (int i = 0; i < 4; ++i) v += bell(t, 0.18 * i, notes[i], i == 3 ? 0.6 : 0.25);
         return v / 2;
     }},
    // The telephone when a personage calls: two bursts of a warbling ring.
    {"phone_ring", 1.6, 0.7f,
     [](double t) {
         const double burst = std::fmod(t, 0.8);
         if (burst > 0.5) return 0.0;
         const double warble = std::sin(2 * kPi * 20 * t) > 0 ? 1.0 : 0.85;
         return (std::sin(2 * kPi * 1200 * t) + std::sin(2 * kPi * 1500 * t)) * 0.45 * warble *
                std::min(1.0, std::min(burst, 0.5 - burst) / 0.01);
     }},
};

std::vector<float> render(const Tone& tone, double gain) {
    const std::size_t count = static_cast<std::size_t>(tone.seconds * kToneRate);
    const std::size_t fade = kToneRate / 100;  // the last 10 ms fall to silence
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        double v = tone.wave(static_cast<double>(i) / kToneRate);
        if (count - i < fade) v *= static_cast<double>(count - i) / fade;
        samples[i] = static_cast<float>(std::clamp(v, -1.0, 1.0) * gain);
    }
    return samples;
}

// ---- the main menu's ambience ----

// Wind: noise through two low-pass filters whose strength swells, the swell a whole number of
// periods long so that the loop joins without a seam.
std::vector<float> nightWind(double seconds) {
    const std::size_t count = static_cast<std::size_t>(seconds * kToneRate);
    std::vector<float> samples(count);
    Noise noise;
    double a = 0, b = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kToneRate;
        const double swell = 0.55 + 0.45 * std::sin(2 * kPi * t / seconds * 2);
        const double k = 0.02 + 0.03 * swell;
        a += k * (noise.next() - a);
        b += k * (a - b);
        samples[i] = static_cast<float>(std::clamp(b * 6.0 * swell, -1.0, 1.0) * 0.5);
    }
    // The filters start from silence: the first tenth of a second rises in.
    for (std::size_t i = 0; i < count && i < kToneRate / 10; ++i) samples[i] *= static_cast<float>(i) / (kToneRate / 10);
    for (std::size_t i = 0; i < count && i < kToneRate / 10; ++i) samples[count - 1 - i] *= static_cast<float>(i) / (kToneRate / 10);
    return samples;
}

struct Ambience {
    const char* name;
    float volume;
    std::function<std::vector<float>()> make;
};

const Ambience kAmbience[] = {
    {"night_wind", 0.6f, [] { return nightWind(4.0); }},
    {"distant_bell", 0.5f, [] { return render({"", 2.0, 0, [](double t) { return bell(t, 0, 392, 0.5); }}, 0.4); }},
};

std::string volumeText(float v) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
    return text;
}

// ---- music ----

// A loop of bars of four beats: a soft chord per bar, a plucked bass on each beat, a melody of
// notes in beats. Pitches are semitones from A 440.
struct Piece {
    const char* name;
    double beatsPerMinute;
    std::vector<std::vector<int>> chords;         // per bar
    std::vector<std::pair<int, double>> melody;  // pitch (or 99 for a rest) and beats
};

double pitch(int semitones) {
    return 440.0 * std::pow(2.0, semitones / 12.0);
}

std::vector<float> renderPiece(const Piece& piece) {
    const double beat = 60.0 / piece.beatsPerMinute;
    const double bar = 4 * beat;
    const double length = bar * static_cast<double>(piece.chords.size());
    const std::size_t count = static_cast<std::size_t>(length * kMusicRate);
    std::vector<double> mixed(count, 0.0);
    const auto add = [&](double start, double seconds, const std::function<double(double)>& voice) {
        const std::size_t first = static_cast<std::size_t>(start * kMusicRate);
        const std::size_t last = std::min(count, static_cast<std::size_t>((start + seconds) * kMusicRate));
        for (std::size_t i = first; i < last; ++i) mixed[i] += voice(static_cast<double>(i) / kMusicRate - start);
    };
    for (std::size_t b = 0; b < piece.chords.size(); ++b) {
        const double start = bar * static_cast<double>(b);
        for (int tone : piece.chords[b]) {
            const double f = pitch(tone);
            // The pad swells in and out within its bar, so bars and the loop's ends join softly.
            add(start, bar, [f, bar](double t) {
                const double envelope = std::sin(kPi * t / bar);
                return 0.12 * envelope * (std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t + 0.5));
            });
        }
        const double root = pitch(piece.chords[b].front() - 12);
        for (int i = 0; i < 4; ++i) {
            add(start + beat * i, beat, [root](double t) { return 0.25 * std::sin(2 * kPi * root * t) * decaying(t, 0.25); });
        }
    }
    double at = 0;
    for (const auto& [tone, beats] : piece.melody) {
        const double seconds = beats * beat;
        if (tone != 99) {
            const double f = pitch(tone);
            add(at, seconds, [f, seconds](double t) {
                const double release = std::min(1.0, (seconds - t) / 0.05);
                return 0.3 * release * decaying(t, 0.5) *
                       (std::sin(2 * kPi * f * t) + 0.25 * std::sin(6 * kPi * f * t));
            });
        }
        at += seconds;
    }
    double peak = 0;
    for (double v : mixed) peak = std::max(peak, std::fabs(v));
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<float>(peak > 0 ? mixed[i] / peak * 0.7 : 0.0);
    return samples;
}

const Piece kPieces[] = {
    // The title: A minor, slow and open.
    {"zentha_main_title", 90,
     {{0, 3, 7}, {-4, 0, 3}, {-7, -3, 0}, {-5, -1, 2}},
     {{12, 1}, {15, 1}, {19, 2}, {17, 1}, {15, 1}, {12, 2}, {10, 1}, {12, 1}, {15, 2}, {14, 2}, {11, 1}, {14, 1}}},
    // The first location: D minor, a walking tune.
    {"zentha_presidio", 110,
     {{-7, -4, 0}, {-2, 2, 5}, {-9, -5, -2}, {-5, -2, 2}},
     {{5, 0.5}, {8, 0.5}, {12, 1}, {10, 1}, {8, 1}, {7, 1}, {5, 1}, {3, 1}, {2, 1},
      {3, 0.5}, {5, 0.5}, {7, 1}, {5, 2}, {99, 1}, {7, 1}, {5, 1}, {2, 1}}},
    // The investigation's own: a short, tense figure in E minor.
    {"zentha_demo_investigation", 120,
     {{-5, -2, 2}, {-7, -3, 0}},
     {{7, 0.5}, {10, 0.5}, {14, 1}, {13, 1}, {10, 1}, {7, 1}, {5, 1}, {7, 2}}},
};

}  // namespace

bool writeSounds(Output& out) {
    const std::string sounds = out.root + "GameData/Sounds/";
    std::string list;
    for (const Tone& tone : kTones) {
        const std::string path = sounds + tone.name + ".wav";
        if (!out.makeFolderOf(path) || !writeWav(path, render(tone, 0.6), kToneRate, out.error)) return false;
        out.done(path);
        list += std::string(tone.name) + ".wav " + volumeText(tone.volume) + "\n";
    }
    if (!out.text(sounds + "_sounds.list", list)) return false;

    list.clear();
    for (const Ambience& a : kAmbience) {
        const std::string path = sounds + "Ambient/" + a.name + ".wav";
        if (!out.makeFolderOf(path) || !writeWav(path, a.make(), kToneRate, out.error)) return false;
        out.done(path);
        list += std::string(a.name) + ".wav " + volumeText(a.volume) + "\n";
    }
    return out.text(sounds + "Ambient/_sounds.list", list);
}

bool writeMusic(Output& out) {
    const std::string music = out.root + "GameData/Music/";
    std::string playlist;
    for (const Piece& piece : kPieces) {
        const std::string path = music + piece.name + ".ogg";
        if (!out.makeFolderOf(path) || !writeOggVorbis(path, renderPiece(piece), kMusicRate, 0.2, out.error)) {
            return false;
        }
        out.done(path);
        playlist += std::string(piece.name) + ".ogg\n";
    }
    return out.text(music + "playlist.txt", playlist);
}

}  // namespace demogen
