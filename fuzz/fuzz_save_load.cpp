// The save system: the input is a save image. Its first byte chooses how it is handed over: bit 0
// set, the rest as it is (scrambled, with its own checksum); clear, the rest is taken as a plain
// image and sealed first (checksum and scramble), so that inputs reach the records. Bit 1 reads it
// from a file instead of memory. Then every entity reader loads its record: a probe reading each
// field kind ("a", "b", "", "root") and the sound-state block ("sound").

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_sounds.h"
#include "fuzz_support.h"
#include "sound/a_sound.h"
#include "util/a_payload.h"
#include "util/a_save_load.h"
#include "util/a_save_load_codec.h"

namespace {

// Reads one of each field kind and lists of them, as entity readers do.
class Probe : public SaveLoadEntity {
public:
    explicit Probe(std::string name, std::vector<SaveLoadEntity*> children = {})
        : SaveLoadEntity(std::move(name)), m_children(std::move(children)) {}

    aPayloadReader& LoadSelf(SaveLoadSystem&, aPayloadReader& in) override {
        (void)in.readFlag();
        (void)in.readInt();
        (void)in.readFloat();
        (void)in.readString();
        (void)in.readWString();
        for (uint32_t n = in.readCount(4); n > 0; --n) (void)in.readUInt();
        for (uint32_t n = in.readCount(1); n > 0; --n) (void)in.readString();
        for (uint32_t n = in.readCount(2); n > 0; --n) (void)in.readWString();
        std::string room, item;
        in.readItemRef(room, item);
        uint8_t bytes[16];
        (void)in.readBytes(bytes, sizeof bytes);
        (void)in.skip(3);
        (void)in.readByte();
        return in;
    }
    aPayloadWriter& SaveSelf(SaveLoadSystem&, aPayloadWriter& out) override { return out; }
    void LoadChildren(SaveLoadSystem& system) override {
        for (SaveLoadEntity* child : m_children) system.LoadEntity(child);
    }

private:
    std::vector<SaveLoadEntity*> m_children;
};

// Owns a sound (or none) and reads its sound-state block, then a second block for no sound.
class SoundHolder : public SaveLoadEntity {
public:
    SoundHolder(std::string name, aSound* sound) : SaveLoadEntity(std::move(name)), m_sound(sound) {}

    aPayloadReader& LoadSelf(SaveLoadSystem&, aPayloadReader& in) override {
        LoadSoundState(in, &m_sound);
        aSound* none = nullptr;
        LoadSoundState(in, &none);
        LoadSoundState(in, static_cast<aSound**>(nullptr));
        return in;
    }
    aPayloadWriter& SaveSelf(SaveLoadSystem&, aPayloadWriter& out) override { return out; }

private:
    aSound* m_sound;
};

}  // namespace

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::initSound();
    fuzz::clearLog();
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    std::vector<uint8_t> image(data + 1, data + size);
    if ((mode & 1) == 0) {
        image.resize(image.size() + SAVE_CHECKSUM_SIZE);
        save_sealImage(image.data(), image.size());
    }

    SaveLoadSystem system;
    bool loaded = false;
    if ((mode & 2) != 0) {
        fuzz::putFile("save.dat", std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
        loaded = system.BeginLoad("home:save.dat", SaveLoadSystem::ANY_VERSION);
    } else {
        loaded = system.BeginLoad(image.data(), image.size(), SaveLoadSystem::ANY_VERSION, "fuzz");
    }
    if (loaded) {
        aSound sound(fuzz::kWav, sizeof fuzz::kWav, 1.0f, "state.wav");
        SoundHolder sounds("sound", &sound);
        Probe a("a"), b("b"), empty("");
        Probe root("root", {&a, &b, &empty, &sounds});
        system.LoadEntity(&root);
        sound.stop();
    }
    system.End();
    return 0;
}
