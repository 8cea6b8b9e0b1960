#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "gfx/a_image_pixels.h"
#include "util/a_exception.h"
#include "util/a_log.h"
#include "geom/a_rect.h"

namespace platform {
struct Texture;
}
class aGraphServer;

// The engine's image handle: a small copyable value sharing one reference-counted texture record
// with every copy. Images come from files (PNG, JPEG, BMP, JNG; the bytes decide) or are made empty
// for pixels the program writes. Every texture keeps a CPU copy of its pixels: locks and pixel reads
// never touch the GPU. A record may also carry a blurred copy (blur and bloom) and a gray copy.
// Main thread only.
class aImage {
public:
    // Effect modes of a handle.
    enum : int32_t { EFFECT_NONE = 0, EFFECT_BLUR = 1, EFFECT_BLOOM = 2, EFFECT_GRAY = 3 };

    struct TextureSlot {
        platform::Texture* texture = nullptr;  // owned; its CPU copy holds the pixels
        uint16_t imageWidth = 0;               // the picture's own size
        uint16_t imageHeight = 0;
        uint16_t textureWidth = 0;  // the size of the texture made for it
        uint16_t textureHeight = 0;
        int format = A_FORMAT_NONE;  // the format the pixels were written in
    };

    class EffectParamInterface {
    public:
        virtual ~EffectParamInterface() = default;
    };
    // Blur and bloom: the blur radius in pixels and the bloom intensity (0..1, multiplied into the
    // alpha of the glow passes).
    class BloomParam : public EffectParamInterface {
    public:
        int32_t radius = 0;
        float intensity = 0.0f;
    };
    // Gray: in place turns the plain texture itself gray; otherwise a gray copy is drawn instead.
    class GrayScaleParam : public EffectParamInterface {
    public:
        bool inPlace = false;
    };

    // A locked rectangle: pixel (x, y) of it is data[x + y * pitch].
    struct LockInfo {
        uint32_t* data = nullptr;
        int32_t pitch = 0;  // pixels
        aRect rect;

        // Both coordinates must lie in the rectangle: anything else is a programming error.
        uint32_t GetColorAt(int x, int y) const {
            if (data == nullptr || x < 0 || y < 0 || x >= rect.width || y >= rect.height) {
                a_assertFailed("aImage::LockInfo::GetColorAt",
                               "data != nullptr && 0 <= x < rect.width && 0 <= y < rect.height", __FILE__, __LINE__);
            }
            return data[static_cast<std::ptrdiff_t>(x) + static_cast<std::ptrdiff_t>(y) * pitch];
        }
        void SetColorAt(int x, int y, uint32_t color) {
            if (data == nullptr || x < 0 || y < 0 || x >= rect.width || y >= rect.height) {
                a_assertFailed("aImage::LockInfo::SetColorAt",
                               "data != nullptr && 0 <= x < rect.width && 0 <= y < rect.height", __FILE__, __LINE__);
            }
            data[static_cast<std::ptrdiff_t>(x) + static_cast<std::ptrdiff_t>(y) * pitch] = color;
        }
    };

    enum : int { SLOT_PLAIN = 0, SLOT_BLURRED = 1, SLOT_GRAY = 2 };

    // The record that the copies of a handle share.
    class TextureData {
    public:
        TextureData();
        ~TextureData();
        TextureData(const TextureData&) = delete;
        TextureData& operator=(const TextureData&) = delete;

        // Makes the plain texture (from the file, or empty of the empty size) and applies the effects
        // again. An empty texture made once, and a record with neither file nor size, stay as they are.
        void CreateTexture();
        // Releases the three textures (only file textures unless full); full also frees the slots and
        // the effect parameters.
        void ReleaseTextures(bool full);
        void ApplyBlur(int32_t radius);
        void ApplyGrayScale(bool inPlace);
        // The pixel at `index` of the locked data, by the lock format's rules.
        uint32_t GetColorAt(std::size_t index) const;
        void SetColorAt(std::size_t index, uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue);

        // The format in force: the 32-bit one in hi-colour mode, else the 16-bit one.
        int GetFormat() const;
        bool HasTexture() const { return slots[SLOT_PLAIN] && slots[SLOT_PLAIN]->texture != nullptr; }

        std::vector<int32_t> effects;                            // in the order first applied
        std::unique_ptr<TextureSlot> slots[3];                   // plain, blurred, gray
        std::unique_ptr<EffectParamInterface> effectParams[4];   // [2] bloom, [3] gray
        int format16 = A_FORMAT_NONE;
        int format32 = A_FORMAT_NONE;
        int32_t useCount = 1;
        std::string fileName;
        int32_t emptyWidth = 0;
        int32_t emptyHeight = 0;
        bool created = false;
        // The next empty texture is made without clearing its copy (its maker writes every pixel
        // before it is drawn); textures made again later are cleared.
        bool emptyUncleared = false;
        void* lockData = nullptr;
        int lockFormat = A_FORMAT_NONE;

        // The radius the blurred texture was made with (-1: none).
        int32_t blurRadius = -1;
        // The rectangle of the plain texture locked through a handle, and how.
        bool locked = false;
        bool lockReadOnly = false;
        aRect lockRect;
        // Where the record sits in g_textureList.
        std::list<TextureData*>::iterator listPosition;

    private:
        BloomParam* bloom() const { return static_cast<BloomParam*>(effectParams[2].get()); }
        GrayScaleParam* gray() const { return static_cast<GrayScaleParam*>(effectParams[3].get()); }
        void releaseSlot(int slot);
        bool loadFile(aGraphServer& server);
        friend class aImage;
    };

    aImage();
    aImage(const char* name, int format16, int format32);
    aImage(int width, int height);
    aImage(const aImage& other);
    aImage& operator=(const aImage& other);
    ~aImage();

    // Loads the file into a record of this handle's own (copies keep their picture).
    void Load(const char* name, int format16, int format32);
    // Makes this handle an empty A8R8G8B8 picture of that size, its pixels cleared; `cleared`
    // false leaves them unset for a caller that writes every pixel before the picture is drawn.
    void CreateEmpty(int width, int height, bool cleared = true);

    // Modes 0 plain, 1 blur, 2 bloom (BloomParam), 3 gray (GrayScaleParam); params may be null.
    bool SetEffect(int32_t mode, EffectParamInterface* params);
    int32_t GetEffect() const { return m_effect; }

    // Draws the source rectangle (image pixels) at the position, the colour multiplied by the
    // graphics server's global colour, scaled, turned by angle radians about the centre (unscaled
    // pixels from the source's top left; the source's middle when null). Bloom draws the glow under
    // and over the picture; clipGlow takes the glow from the source rectangle only.
    void Draw(const aVector2& position, const aRect& source, uint32_t color = 0xFFFFFFFF,
              const aVector2* scale = nullptr, float angle = 0.0f, const aVector2* center = nullptr,
              bool clipGlow = false) const;
    void DrawAt(int16_t x, int16_t y, uint32_t color = 0xFFFFFFFF, const aVector2* scale = nullptr, float angle = 0.0f,
                const aVector2* center = nullptr) const;
    void DrawWhole(const aVector2& position, uint32_t color = 0xFFFFFFFF, const aVector2* scale = nullptr,
                   float angle = 0.0f, const aVector2* center = nullptr) const;
    void DrawRectAt(int16_t x, int16_t y, const aRect& source, uint32_t color = 0xFFFFFFFF,
                    const aVector2* scale = nullptr, float angle = 0.0f, const aVector2* center = nullptr) const;

    // The drawn slot's picture size (0 without a texture).
    int GetWidth() const;
    int GetHeight() const;

    // Locks a rectangle of an A8R8G8B8 picture (the whole picture when null); it must lie inside the
    // picture. Unlock sends the rectangle to the device unless it was locked read-only.
    bool Lock(LockInfo& info, const aRect* rect = nullptr, bool readOnly = false);
    void Unlock();
    // The pixel as ARGB by the record's format; 0 outside the picture or without a texture.
    uint32_t GetPixel(int x, int y) const;

    TextureData* GetTextureData() const { return m_data; }
    const TextureSlot* GetCurrentSlot() const { return m_current; }

    // A count that moves on whenever any handle may have come to draw another slot, or any slot
    // may have taken another picture size (a load, an effect, a texture made again). Caches of
    // sizes taken from pictures keep it and hold while it stays the same. Read inline: hit tests
    // check it for every object and point.
    static uint64_t GetSizeGeneration() { return s_sizeGeneration; }
    // The count itself; only the image code moves it on.
    static inline uint64_t s_sizeGeneration = 0;

    // Decodes a JNG file into the record's plain texture.
    static bool createFromMNG(TextureData& record, const uint8_t* data, std::size_t size);

    // The graphics server's hooks for a colour-depth change: release every file texture, then make
    // them again one record per call, in list order.
    static void InstallDeviceHooks(aGraphServer& server);

private:
    void release();
    void detach();
    void drawPlainSlot();
    // Makes the slot the drawn one; the size generation moves on when it is another.
    void setCurrent(TextureSlot* slot);

    TextureData* m_data = nullptr;
    TextureSlot* m_current = nullptr;
    int32_t m_effect = EFFECT_NONE;
};

// Every live texture record, in creation order. The list is never destroyed, so images that live
// in static objects may come and go in any order of start-up and exit.
std::list<aImage::TextureData*>& image_textureList();
extern std::list<aImage::TextureData*>& g_textureList;

// Fills the target rectangle with tiles of the source rectangle scrolled by the offsets (pixels);
// with overlap, tiles overlap their neighbours by one pixel.
void DrawImageWrapped(const aImage& image, const aRect& source, const aRect& target, uint32_t color, float offsetY,
                      float offsetX, bool overlap);
