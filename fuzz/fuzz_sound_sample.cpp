// Sound files (WAV, Ogg Vorbis, FLAC, MP3; the bytes decide) as sound effects and as a music stream,
// from memory, on the sound layer without an output device: loaded, played and stopped.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "sound/a_music.h"
#include "sound/a_sound.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::initSound();
    fuzz::clearLog();
    {
        aSound sound(data, size, 0.5f, "fuzz.wav");
        (void)sound.getLength();
        sound.play(false);
        sound.setPosition(0.01f);
        (void)sound.getPosition();
        aSound voice(sound);
        voice.play(true, 0.3f, 0.2f);
        voice.stop();
        sound.stop();
    }
    {
        aMusic music(data, size, "fuzz.ogg", 1.0f);
        music.Play();
        music.SetVolume(0.5f);
        music.Stop();
    }
    return 0;
}
