// The profiles file: the input is a save image. Its first byte chooses how it is handed over: bit 0
// set, the rest as it is (scrambled, with its own checksum); clear, the rest is a plain image that
// is sealed first (checksum and scramble), so that inputs reach the "<profiles>" record. The
// profiles manager reads the record and writes it again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Shell/ProfilesManager.h"
#include "fuzz_support.h"
#include "util/a_payload.h"
#include "util/a_save_load_codec.h"

int fuzz::testOne(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    std::vector<uint8_t> image(data + 1, data + size);
    if ((data[0] & 1) == 0) {
        image.resize(image.size() + SAVE_CHECKSUM_SIZE);
        save_sealImage(image.data(), image.size());
    }
    g_currentPlayer = ProfileRecord{};
    ProfilesManager profiles;
    if (profiles.BeginLoad(image.data(), image.size(), ProfilesManager::FILE_VERSION, "profiles")) {
        profiles.LoadEntity(&profiles);
        profiles.End();
    }
    (void)profiles.FindProfile(g_currentPlayer.name);
    aPayloadWriter out;
    profiles.SaveSelf(profiles, out);
    return 0;
}
