// Pictures (PNG, JPEG, BMP, TGA, DDS, PPM/PGM, JNG; the bytes decide) through the image loader on
// the recording device.
// The first input byte chooses the texture format and an effect; the rest is the file "img.bin"
// loaded as an image, read back by pixel and by lock, and decoded once more under a small size limit.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "gfx/a_image.h"
#include "gfx/a_image_decoders.h"
#include "gfx/a_image_pixels.h"

namespace {

constexpr int kFormats[] = {A_FORMAT_A8R8G8B8, A_FORMAT_R8G8B8,   A_FORMAT_R5G6B5, A_FORMAT_A1R5G5B5,
                            A_FORMAT_A4R4G4B4, A_FORMAT_DXT1, A_FORMAT_DXT5, A_FORMAT_NONE};

}  // namespace

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::initGraphics();
    fuzz::clearLog();
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    const uint8_t* bytes = data + 1;
    const size_t length = size - 1;

    // The decoders alone, under a limit the picture may pass.
    aImageBuffer buffer;
    const aImageError error = image_decode(bytes, length, 16 + (choice >> 4) * 8, buffer);
    if (error == aImageError::None && (buffer.width > 16 + (choice >> 4) * 8 || buffer.height > 16 + (choice >> 4) * 8)) {
        __builtin_trap();  // the size limit must hold
    }
    (void)image_errorText(error);

    fuzz::putFile("img.bin", std::string_view(reinterpret_cast<const char*>(bytes), length));
    const int format = kFormats[choice & 7];
    aImage image("home:img.bin", format, format);
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    (void)image.GetPixel(0, 0);
    (void)image.GetPixel(width - 1, height - 1);
    (void)image.GetPixel(width, height);
    if ((choice & 8) != 0) {
        aImage::BloomParam bloom;
        bloom.radius = 1 + (choice >> 5);
        bloom.intensity = 0.5f;
        image.SetEffect(aImage::EFFECT_BLOOM, &bloom);
        aImage::GrayScaleParam gray;
        image.SetEffect(aImage::EFFECT_GRAY, &gray);
    }
    aImage::LockInfo lock;
    if (width > 0 && height > 0 && image.Lock(lock, nullptr, true)) {
        (void)lock.GetColorAt(width - 1, height - 1);
        image.Unlock();
    }
    return 0;
}
