/*
 * Loads pictures into device textures and keeps them in shared, reference-counted records, all
 * linked in one global list so the graph server's texture hooks can release every file texture
 * before a colour-depth reset and remake them one per call after it. Each record holds slots for
 * the plain picture, a blurred copy used by blur and bloom, and a gray copy. An aImage handle
 * points at a record and at the slot it currently draws. Decoding goes either straight into an
 * 8888 texture's CPU copy or through a scratch buffer converted to 16 bits, and every texture made
 * or changed is uploaded to the device afterwards. Effects are kept on the record in the order
 * first set and replayed by CreateTexture after every reload; Lock exposes the plain texture's
 * copy and Unlock uploads the locked rectangle.
 */
#include "gfx/a_image.h"

#include <algorithm>
#include <cstring>

#include "a_application.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image_decoders.h"
#include "gfx/a_image_effects.h"
#include "platform/pf_render_device.h"
#include "util/a_file.h"

// The list is allocated once and never deleted, so it still exists when images are destroyed
// during static destruction.
std::list<aImage::TextureData*>& image_textureList() {
    static auto* list = new std::list<aImage::TextureData*>();
    return *list;
}

// A second name for the same list; going through the function makes the list exist whichever
// initialiser touches it first.
std::list<aImage::TextureData*>& g_textureList = image_textureList();

namespace {

// Null while no application exists; renderDevice below is null when either the server or its
// device is missing.
aGraphServer* graphServer() {
    return g_application != nullptr ? g_application->getGraphServer() : nullptr;
}

platform::RenderDevice* renderDevice() {
    aGraphServer* server = graphServer();
    return server != nullptr ? server->getDevice() : nullptr;
}

// The device keeps the three 16-bit formats; every other format holds 8888 pixels.
int deviceFormat(int format) {
    return image_is16Bit(format) ? format : A_FORMAT_A8R8G8B8;
}

// Row y of the CPU copy seen as 32-bit pixels; meaningful only for 4-byte textures.
uint32_t* rowOf(platform::Texture* texture, int y) {
    return reinterpret_cast<uint32_t*>(texture->row(y));
}

// A decoder target that makes the 8888 texture itself, so the decoded pixels are the texture's
// CPU copy from the start. The copy is not cleared first: the decoder writes every pixel of the
// picture, and the texture is the picture's size.
class TextureTarget : public aImageTarget {
public:
    explicit TextureTarget(platform::RenderDevice& device) : m_device(device) {}

    // Makes the texture at the decoded size and hands back its first row; the pitch is given in
    // pixels, e.g. 4096 bytes gives 1024. On refusal the device's error text is kept for the log
    // and null is returned.
    uint32_t* reserve(int width, int height, std::size_t& pitch) override {
        texture = m_device.createTexture(width, height, A_FORMAT_A8R8G8B8, platform::TextureFill::Uninitialised);
        if (texture == nullptr) {
            deviceError = m_device.lastError();
            return nullptr;
        }
        pitch = static_cast<std::size_t>(texture->pitch) / 4u;
        return rowOf(texture, 0);
    }

    platform::Texture* texture = nullptr;
    std::string deviceError;

private:
    platform::RenderDevice& m_device;
};

// Decoded pictures bound for a 16-bit texture pass through here; the buffer is kept for the next
// load unless it grew large.
aImageBuffer& scratchBuffer() {
    static aImageBuffer buffer;
    return buffer;
}

// The buffer is emptied after each load, but its memory is given back only above 1 << 22 pixels
// (16 MB): 2048 x 2048 is exactly that and is kept, 2049 x 2048 is freed.
void trimScratch() {
    aImageBuffer& buffer = scratchBuffer();
    buffer.clear();
    if (buffer.pixels.capacity() > (1u << 22)) {
        buffer.pixels.shrink_to_fit();
    }
}

// Writes ARGB rows into a texture of either kind, from texture row `firstRow` on.
void writeRows(platform::Texture* texture, const uint32_t* pixels, std::size_t pitch, int width, int height,
               int firstRow = 0) {
    // `pitch` counts source pixels per row. Four-byte textures take a plain copy; 16-bit ones are
    // converted per row for the texture's own format.
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = pixels + static_cast<std::size_t>(y) * pitch;
        uint8_t* dst = texture->row(firstRow + y);
        if (texture->bytesPerPixel == 4) {
            std::memcpy(dst, src, static_cast<std::size_t>(width) * 4u);
        } else {
            image_convertRow16(src, reinterpret_cast<uint16_t*>(dst), static_cast<std::size_t>(width), texture->format);
        }
    }
}

struct LoadedTexture {
    platform::Texture* texture = nullptr;
    aImageError error = aImageError::None;
    std::string deviceError;  // when the device refused the texture
};

// Decodes the bytes into a new texture of the format: 8888 straight into the texture's copy, the
// 16-bit formats through the scratch buffer. `copyPixels` off leaves a zero-filled 8888 texture.
LoadedTexture decodeToTexture(platform::RenderDevice& device, const uint8_t* data, std::size_t size, int format,
                              bool copyPixels) {
    // The texture is always the decoded picture's size. Formats that are neither 8888 nor 16-bit
    // are made as 8888 by deviceFormat. On return the texture is non-null exactly when the error
    // is None.
    LoadedTexture result;
    const int maxSize = device.caps().maxTextureSize;
    if (!image_is16Bit(format) && copyPixels) {
        TextureTarget target(device);
        result.error = image_decode(data, size, maxSize, target);
        result.texture = target.texture;
        result.deviceError = target.deviceError;
    } else {
        aImageBuffer& buffer = scratchBuffer();
        result.error = image_decode(data, size, maxSize, buffer);
        if (result.error == aImageError::None) {
            result.texture = device.createTexture(buffer.width, buffer.height, deviceFormat(format),
                                                  copyPixels ? platform::TextureFill::Uninitialised
                                                             : platform::TextureFill::Zero);
            if (result.texture == nullptr) {
                result.error = aImageError::NoMemory;
                result.deviceError = device.lastError();
            } else if (copyPixels) {
                writeRows(result.texture, buffer.pixels.data(), static_cast<std::size_t>(buffer.width), buffer.width,
                          buffer.height);
            }
        }
        trimScratch();
    }
    // Filling the CPU copy does not reach the device; the whole texture is uploaded here, and a
    // refused upload counts as NoMemory.
    if (result.error == aImageError::None &&
        !device.uploadTexture(result.texture, 0, 0, result.texture->width, result.texture->height)) {
        result.error = aImageError::NoMemory;
        result.deviceError = device.lastError();
    }
    // Any failure after the texture was made releases it, so the caller never receives a half-made
    // texture.
    if (result.error != aImageError::None && result.texture != nullptr) {
        device.releaseTexture(result.texture);
        result.texture = nullptr;
    }
    return result;
}

// The generation is bumped before the slot takes the new size. Image and texture sizes are equal
// because every texture here is made at the picture's size.
void setSlot(aImage::TextureSlot& slot, platform::Texture* texture, int format) {
    ++aImage::s_sizeGeneration;
    slot.texture = texture;
    slot.imageWidth = static_cast<uint16_t>(texture->width);
    slot.imageHeight = static_cast<uint16_t>(texture->height);
    slot.textureWidth = static_cast<uint16_t>(texture->width);
    slot.textureHeight = static_cast<uint16_t>(texture->height);
    slot.format = format;
}

// The record's own list iterator is kept so release can erase it directly; list iterators stay
// valid while other records come and go.
aImage::TextureData* newRecord() {
    auto* record = new aImage::TextureData();
    image_textureList().push_back(record);
    record->listPosition = std::prev(image_textureList().end());
    return record;
}

// The colour-depth change: every file texture is released, then made again one record per call.
std::list<aImage::TextureData*>::iterator g_recreateCursor;
// True from the release of all textures until recreateNextTexture reaches the end of the list.
bool g_recreating = false;

// Records without a file name are skipped by ReleaseTextures(false) and keep their textures, since
// nothing could load them again.
void releaseAllTextures(void*) {
    for (aImage::TextureData* record : image_textureList()) {
        record->ReleaseTextures(false);
    }
    g_recreateCursor = image_textureList().begin();
    g_recreating = true;
}

// Called without a prior release, it starts from the list's head. Each record costs one call, even
// one without a file name that is skipped, so three records give three true calls and then false.
// The cursor moves before the load, and release moves it on if it deletes the record it points at.
bool recreateNextTexture(void*) {
    if (!g_recreating) {
        g_recreateCursor = image_textureList().begin();
        g_recreating = true;
    }
    if (g_recreateCursor == image_textureList().end()) {
        g_recreating = false;
        return false;
    }
    aImage::TextureData* record = *g_recreateCursor;
    ++g_recreateCursor;
    if (!record->fileName.empty()) {
        record->CreateTexture();
    }
    return true;
}

}  // namespace

// ---- record ----

aImage::TextureData::TextureData() {
    // Every slot object exists from the start; a full release destroys them, after which
    // CreateTexture stops at its slot check.
    for (auto& slot : slots) {
        slot = std::make_unique<TextureSlot>();
    }
}

// A full release: the slot objects and effect parameters go with the textures.
aImage::TextureData::~TextureData() {
    ReleaseTextures(true);
}

// With no server the 32-bit format is chosen, as on a hi-colour server.
int aImage::TextureData::GetFormat() const {
    aGraphServer* server = graphServer();
    return server == nullptr || server->isHiColour() ? format32 : format16;
}

// Disposing of the plain texture also ends any lock, because lockData points into that texture's
// copy.
void aImage::TextureData::releaseSlot(int slot) {
    TextureSlot* s = slots[slot].get();
    if (s == nullptr || s->texture == nullptr) {
        return;
    }
    // Through the device that made it, whichever server is current; its copy alone when that
    // device is gone.
    platform::disposeTexture(s->texture);
    s->texture = nullptr;
    if (slot == SLOT_PLAIN) {
        locked = false;
        lockData = nullptr;
    }
}

// A partial release only touches file records. A blurRadius of -1 makes the next ApplyBlur rebuild
// even at the same radius.
void aImage::TextureData::ReleaseTextures(bool full) {
    if (!full && fileName.empty()) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        releaseSlot(i);
    }
    blurRadius = -1;
    if (full) {
        ++aImage::s_sizeGeneration;
        for (auto& slot : slots) {
            slot.reset();
        }
        for (auto& param : effectParams) {
            param.reset();
        }
    }
}

// lockData is the start of the whole copy, not the lock rectangle, so `index` counts from the
// texture's first pixel; 0 while unlocked.
uint32_t aImage::TextureData::GetColorAt(std::size_t index) const {
    return lockData != nullptr ? image_readColor(lockData, index, lockFormat) : 0;
}

void aImage::TextureData::SetColorAt(std::size_t index, uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) {
    if (lockData != nullptr) {
        image_writeColor(lockData, index, lockFormat, alpha, red, green, blue);
    }
}

// A file record reloads on every call. An empty record is made only once until CreateEmpty clears
// `created`, and never with a size of zero or less.
void aImage::TextureData::CreateTexture() {
    if (fileName.empty() && (created || emptyWidth <= 0 || emptyHeight <= 0)) {
        return;
    }
    if (g_application == nullptr) {
        log_puts("aImage. Error, aApplication object not created!");
        return;
    }
    aGraphServer* server = g_application->getGraphServer();
    if (server == nullptr || server->getDevice() == nullptr) {
        log_puts("aImage. Error, aGraphServer object not created!");
        return;
    }
    // The hooks are installed again on each call, so the current server always points at this
    // file's release and recreate functions.
    InstallDeviceHooks(*server);
    if (!slots[SLOT_PLAIN]) {
        return;
    }
    releaseSlot(SLOT_PLAIN);
    platform::RenderDevice& device = *server->getDevice();

    if (!fileName.empty()) {
        if (!loadFile(*server)) {
            return;
        }
    } else {
        // An uncleared texture is asked for on the first creation only; the flag is reset so later
        // remakes are zero-filled.
        const platform::TextureFill fill =
            emptyUncleared ? platform::TextureFill::Uninitialised : platform::TextureFill::Zero;
        emptyUncleared = false;
        platform::Texture* texture = device.createTexture(emptyWidth, emptyHeight, A_FORMAT_A8R8G8B8, fill);
        if (texture == nullptr) {
            log_printf("Texture \"%s\" load failed (%s)", fileName.c_str(), device.lastError());
            return;
        }
        created = true;
        setSlot(*slots[SLOT_PLAIN], texture, A_FORMAT_A8R8G8B8);
    }

    // Effects replay in the order first set, after the plain texture exists, since both build from
    // it: blur and bloom at the bloom radius (0 without parameters), gray with its stored in-place
    // flag.
    for (const int32_t effect : effects) {
        if (effect == EFFECT_BLUR || effect == EFFECT_BLOOM) {
            ApplyBlur(bloom() != nullptr ? bloom()->radius : 0);
        } else if (effect == EFFECT_GRAY) {
            ApplyGrayScale(gray() != nullptr && gray()->inPlace);
        }
    }
}

// Data sniffed as JNG goes through createFromMNG. Everything else is decoded at the format for the
// current colour depth. In the log, the device's error text wins over the decoder's.
bool aImage::TextureData::loadFile(aGraphServer& server) {
    uint32_t size = 0;
    std::unique_ptr<unsigned char[]> bytes(file_readFullAndMalloc(fileName.c_str(), size));
    if (!bytes) {
        log_printf("Texture \"%s\" load failed (%s)", fileName.c_str(), "cannot read file");
        return false;
    }
    if (image_sniff(bytes.get(), size) == aImageKind::JNG) {
        return createFromMNG(*this, bytes.get(), size);
    }
    const int format = GetFormat();
    LoadedTexture loaded = decodeToTexture(*server.getDevice(), bytes.get(), size, format, true);
    if (loaded.texture == nullptr) {
        const char* reason = !loaded.deviceError.empty() ? loaded.deviceError.c_str() : image_errorText(loaded.error);
        log_printf("Texture \"%s\" load failed (%s)", fileName.c_str(), reason);
        return false;
    }
    setSlot(*slots[SLOT_PLAIN], loaded.texture, format);
    return true;
}

bool aImage::createFromMNG(TextureData& record, const uint8_t* data, std::size_t size) {
    platform::RenderDevice* device = renderDevice();
    if (device == nullptr || !record.slots[SLOT_PLAIN]) {
        log_puts("aImage::createFromMNG - mnglib init/read error!");
        return false;
    }
    // Also reached outside CreateTexture, so the plain slot is released here too; releasing an
    // empty slot does nothing.
    record.releaseSlot(SLOT_PLAIN);
    const int format = record.GetFormat();
    // Formats we cannot write keep a cleared texture of the picture's size.
    const bool copy = format == A_FORMAT_A8R8G8B8 || image_is16Bit(format);
    LoadedTexture loaded = decodeToTexture(*device, data, size, format, copy);
    if (loaded.texture == nullptr) {
        if (!loaded.deviceError.empty()) {
            log_printf("aImage::createFromMNG - D3DXCreateTexture error (%s)", loaded.deviceError.c_str());
        } else {
            log_puts("aImage::createFromMNG - mnglib init/read error!");
        }
        return false;
    }
    setSlot(*record.slots[SLOT_PLAIN], loaded.texture, format);
    return true;
}

// A blurred slot without a texture means the last attempt failed or the texture was released, so
// the radius is forgotten and the same radius is built again. The texture grows by the radius on
// every side: 100 x 50 at radius 8 needs 116 x 66, and nothing is made when either side exceeds
// the device's maximum. A negative radius sizes and blurs as 0 but is stored as given.
void aImage::TextureData::ApplyBlur(int32_t radius) {
    TextureSlot* blurred = slots[SLOT_BLURRED].get();
    if (blurred == nullptr) {
        return;
    }
    if (blurred->texture == nullptr) {
        blurRadius = -1;
    }
    if (radius == blurRadius) {
        return;
    }
    platform::RenderDevice* device = renderDevice();
    if (device == nullptr || !HasTexture()) {
        return;
    }
    blurRadius = radius;
    releaseSlot(SLOT_BLURRED);
    const TextureSlot& plain = *slots[SLOT_PLAIN];
    const int r = std::max(radius, 0);
    const int64_t width = static_cast<int64_t>(plain.imageWidth) + 2 * static_cast<int64_t>(r);
    const int64_t height = static_cast<int64_t>(plain.imageHeight) + 2 * static_cast<int64_t>(r);
    const int maxSize = device->caps().maxTextureSize;
    platform::Texture* texture = nullptr;
    if (width <= maxSize && height <= maxSize) {
        texture = device->createTexture(static_cast<int>(width), static_cast<int>(height),
                                        plain.texture->format);
    }
    if (texture == nullptr) {
        log_puts("aImage: Failed create empty texture for blur");
        return;
    }
    // Transparent gray around the picture, so the edge fades out instead of into black.
    const std::size_t w = static_cast<std::size_t>(width);
    std::vector<uint32_t> work(w * static_cast<std::size_t>(height), 0x00808080u);
    // Each picture row is read as 32-bit pixels into the work area at offset (r, r). The blur runs
    // in 32 bits, and the result is written back in the plain texture's format.
    for (int y = 0; y < plain.imageHeight; ++y) {
        image_readRow(plain.texture->row(y), work.data() + (static_cast<std::size_t>(y + r)) * w + static_cast<std::size_t>(r),
                      plain.imageWidth, plain.texture->format);
    }
    image_stackBlur(work.data(), static_cast<int>(width), static_cast<int>(height), w, r);
    writeRows(texture, work.data(), w, static_cast<int>(width), static_cast<int>(height));
    device->uploadTexture(texture, 0, 0, texture->width, texture->height);
    setSlot(*blurred, texture, plain.format);
}

// A gray copy that already exists is kept, unless in-place is asked for. In place, the plain
// texture's own rows are grayed and uploaded; otherwise a new texture of the picture's size takes
// them and goes into the gray slot.
void aImage::TextureData::ApplyGrayScale(bool inPlace) {
    platform::RenderDevice* device = renderDevice();
    if (device == nullptr || !HasTexture() || !slots[SLOT_GRAY]) {
        return;
    }
    if (slots[SLOT_GRAY]->texture != nullptr && !inPlace) {
        return;
    }
    if (gray() != nullptr) {
        gray()->inPlace = inPlace;
    }
    const TextureSlot& plain = *slots[SLOT_PLAIN];
    platform::Texture* target = plain.texture;
    if (!inPlace) {
        target = device->createTexture(plain.imageWidth, plain.imageHeight, plain.texture->format);
        if (target == nullptr) {
            log_puts("aImage: Failed create empty texture for grayscale");
            return;
        }
    }
    std::vector<uint32_t> row(plain.imageWidth);
    // One row buffer is reused, and each grayed row goes back to row y of the target.
    for (int y = 0; y < plain.imageHeight; ++y) {
        image_readRow(plain.texture->row(y), row.data(), row.size(), plain.texture->format);
        image_grayRow(row.data(), row.data(), row.size());
        writeRows(target, row.data(), row.size(), plain.imageWidth, 1, y);
    }
    device->uploadTexture(target, 0, 0, target->width, target->height);
    if (!inPlace) {
        setSlot(*slots[SLOT_GRAY], target, plain.format);
    }
}

// ---- handle ----

aImage::aImage() : m_data(newRecord()) {}

// A failed load leaves no current slot, so the width and height read 0.
aImage::aImage(const char* name, int format16, int format32) : m_data(newRecord()) {
    m_data->fileName = name != nullptr ? name : "";
    m_data->format16 = format16;
    m_data->format32 = format32;
    m_data->CreateTexture();
    if (m_data->HasTexture()) {
        drawPlainSlot();
    }
}

// Both depths use 8888, so the format never depends on the colour depth.
aImage::aImage(int width, int height) : m_data(newRecord()) {
    m_data->format16 = A_FORMAT_A8R8G8B8;
    m_data->format32 = A_FORMAT_A8R8G8B8;
    m_data->emptyWidth = width;
    m_data->emptyHeight = height;
    m_data->CreateTexture();
    if (m_data->HasTexture()) {
        drawPlainSlot();
    }
}

// The copy shares the record and starts on the plain picture without the source's effect.
aImage::aImage(const aImage& other) : m_data(other.m_data) {
    ++m_data->useCount;
    if (m_data->HasTexture()) {
        drawPlainSlot();
    }
}

// After assignment the handle shows the plain picture with no effect, or nothing when the shared
// record has no texture.
aImage& aImage::operator=(const aImage& other) {
    if (this == &other) {
        return *this;
    }
    TextureData* shared = other.m_data;
    ++shared->useCount;  // before the release: the two may share the record
    release();
    m_data = shared;
    setCurrent(nullptr);
    m_effect = EFFECT_NONE;
    if (m_data->HasTexture()) {
        drawPlainSlot();
    }
    return *this;
}

aImage::~aImage() {
    release();
}

// The last handle erases the record from the global list and deletes it. A pending recreation
// cursor on that record is moved on first, so it never points at an erased node.
void aImage::release() {
    if (m_data == nullptr) {
        return;
    }
    if (--m_data->useCount <= 0) {
        if (g_recreating && g_recreateCursor == m_data->listPosition) {
            ++g_recreateCursor;
        }
        image_textureList().erase(m_data->listPosition);
        delete m_data;
    }
    m_data = nullptr;
    setCurrent(nullptr);
}

// A sole, textureless record is kept, with any effects already listed on it. Otherwise this handle
// lets go, and other sharers keep the old picture.
void aImage::detach() {
    setCurrent(nullptr);
    m_effect = EFFECT_NONE;
    // A record of its own without a texture can take the new picture; a shared one never.
    if (m_data->useCount == 1 && !m_data->HasTexture()) {
        return;
    }
    release();
    m_data = newRecord();
}

void aImage::drawPlainSlot() {
    setCurrent(m_data->slots[SLOT_PLAIN].get());
    m_effect = EFFECT_NONE;
}

// Only a real change bumps the size generation.
void aImage::setCurrent(TextureSlot* slot) {
    if (slot != m_current) {
        ++aImage::s_sizeGeneration;
        m_current = slot;
    }
}

// Loading replaces this handle's picture without touching other handles that shared the old
// record.
void aImage::Load(const char* name, int format16, int format32) {
    detach();
    m_data->fileName = name != nullptr ? name : "";
    m_data->format16 = format16;
    m_data->format32 = format32;
    m_data->CreateTexture();
    if (m_data->HasTexture()) {
        drawPlainSlot();
    }
}

// `created` is cleared so CreateTexture makes the texture even if this record made one before.
void aImage::CreateEmpty(int width, int height, bool cleared) {
    detach();
    m_data->fileName.clear();
    m_data->format16 = A_FORMAT_A8R8G8B8;
    m_data->format32 = A_FORMAT_A8R8G8B8;
    m_data->created = false;
    m_data->emptyWidth = width;
    m_data->emptyHeight = height;
    m_data->emptyUncleared = !cleared;
    m_data->CreateTexture();
    if (m_data->HasTexture()) {
        drawPlainSlot();
    }
}

// Modes outside NONE..GRAY are only stored, and change nothing else. Every other mode in range
// takes the blur path.
bool aImage::SetEffect(int32_t mode, EffectParamInterface* params) {
    if (mode > EFFECT_GRAY || mode < EFFECT_NONE) {
        m_effect = mode;
        return true;
    }
    if (mode == EFFECT_NONE) {
        if (!m_data->HasTexture()) {
            return false;
        }
        drawPlainSlot();
        return true;
    }
    // The gray parameters and the list entry are made once. Without a GrayScaleParam the gray copy
    // is used rather than the plain texture.
    if (mode == EFFECT_GRAY) {
        if (!m_data->effectParams[3]) {
            m_data->effectParams[3] = std::make_unique<GrayScaleParam>();
            m_data->effects.push_back(EFFECT_GRAY);
        }
        const auto* given = dynamic_cast<GrayScaleParam*>(params);
        const bool inPlace = given != nullptr && given->inPlace;
        m_data->ApplyGrayScale(inPlace);
        setCurrent(m_data->slots[inPlace ? SLOT_PLAIN : SLOT_GRAY].get());
        m_effect = mode;
        return true;
    }
    // Blur and bloom share one parameter record and one list entry, whichever came first. The blur
    // is rebuilt only when a BloomParam is given, and only bloom takes its intensity. Blur draws
    // the blurred slot; bloom draws the plain one, and Draw adds the glow.
    if (!m_data->effectParams[2]) {
        m_data->effectParams[2] = std::make_unique<BloomParam>();
        m_data->effects.push_back(mode);
    }
    if (const auto* given = dynamic_cast<BloomParam*>(params)) {
        BloomParam* bloom = m_data->bloom();
        if (mode == EFFECT_BLOOM) {
            bloom->intensity = given->intensity;
        }
        bloom->radius = given->radius;
        m_data->ApplyBlur(given->radius);
    }
    setCurrent(m_data->slots[mode == EFFECT_BLUR ? SLOT_BLURRED : SLOT_PLAIN].get());
    m_effect = mode;
    return true;
}

// The blurred slot is wider by twice the radius, so the blur effect changes the reported size.
int aImage::GetWidth() const {
    return m_current != nullptr ? m_current->imageWidth : 0;
}

int aImage::GetHeight() const {
    return m_current != nullptr ? m_current->imageHeight : 0;
}

// Nothing is drawn for an empty source rectangle or a missing texture.
void aImage::Draw(const aVector2& position, const aRect& source, uint32_t color, const aVector2* scale, float angle,
                  const aVector2* center, bool clipGlow) const {
    aGraphServer* server = graphServer();
    if (server == nullptr || m_data == nullptr || !m_data->HasTexture() || m_current == nullptr ||
        m_current->texture == nullptr || source.width == 0 || source.height == 0) {
        return;
    }
    platform::RenderDevice* device = server->getDevice();
    if (device == nullptr) {
        return;
    }
    // Each channel is scaled by the server's global channel: alpha 128 with global alpha 128 gives
    // 128 * 128 / 255 = 64.
    const uint32_t alpha = ((color >> 24) * static_cast<uint32_t>(server->getGlobalAlpha())) / 255u;
    const uint32_t red = (((color >> 16) & 0xFFu) * static_cast<uint32_t>(server->getGlobalRed())) / 255u;
    const uint32_t green = (((color >> 8) & 0xFFu) * static_cast<uint32_t>(server->getGlobalGreen())) / 255u;
    const uint32_t blue = ((color & 0xFFu) * static_cast<uint32_t>(server->getGlobalBlue())) / 255u;
    const uint32_t rgb = (red << 16) | (green << 8) | blue;
    const float sx = scale != nullptr ? scale->x : 1.0f;
    const float sy = scale != nullptr ? scale->y : 1.0f;

    platform::SpriteDraw sprite;
    sprite.srcX = source.x;
    sprite.srcY = source.y;
    sprite.srcWidth = source.width;
    sprite.srcHeight = source.height;
    sprite.scaleX = sx;
    sprite.scaleY = sy;
    // Without a given centre, the source rectangle's middle is used, scaled like the picture.
    sprite.centerX = (center != nullptr ? center->x : source.width * 0.5f) * sx;
    sprite.centerY = (center != nullptr ? center->y : source.height * 0.5f) * sy;
    sprite.angle = angle;
    sprite.x = position.x;
    sprite.y = position.y;
    sprite.color = (alpha << 24) | rgb;

    const TextureSlot* glowSlot = m_data->slots[SLOT_BLURRED].get();
    const BloomParam* bloom = m_data->bloom();
    // The plain path is a single draw; bloom needs the blurred texture and its parameters.
    if (m_effect != EFFECT_BLOOM || bloom == nullptr || glowSlot == nullptr || glowSlot->texture == nullptr) {
        device->drawSprite(m_current->texture, sprite);
        return;
    }

    const float radius = static_cast<float>(std::max(m_data->blurRadius, 0));
    // The glow's alpha is the intensity times the drawn alpha, capped: 1.5 x 200 = 300 becomes
    // 255.
    const int glowAlpha = std::clamp(static_cast<int>(bloom->intensity * static_cast<float>(alpha)), 0, 255);
    platform::SpriteDraw glow = sprite;
    glow.color = (static_cast<uint32_t>(glowAlpha) << 24) | rgb;
    // The picture sits at (radius, radius) inside the blurred texture. Clipped, the same source
    // rectangle shifted by the radius glows over just the drawn part. Otherwise the whole blurred
    // texture is drawn, moved up-left by the scaled radius with its centre shifted to match.
    if (clipGlow) {
        glow.srcX = source.x + radius;
        glow.srcY = source.y + radius;
    } else {
        glow.srcX = 0.0f;
        glow.srcY = 0.0f;
        glow.srcWidth = glowSlot->imageWidth;
        glow.srcHeight = glowSlot->imageHeight;
        glow.x = position.x - radius * sx;
        glow.y = position.y - radius * sy;
        glow.centerX = (center != nullptr ? radius + center->x : glowSlot->imageWidth * 0.5f) * sx;
        glow.centerY = (center != nullptr ? radius + center->y : glowSlot->imageHeight * 0.5f) * sy;
    }
    // The glow is drawn under the picture with normal blending, then again on top additively; the
    // caller's blend word is restored afterwards.
    device->drawSprite(glowSlot->texture, glow);
    device->drawSprite(m_current->texture, sprite);
    const uint32_t saved = server->getBlendMode();
    server->setBlendMode(1);
    device->drawSprite(glowSlot->texture, glow);
    server->setBlendMode(saved);
}

// The whole current picture at an integer position, with an unclipped glow.
void aImage::DrawAt(int16_t x, int16_t y, uint32_t color, const aVector2* scale, float angle,
                    const aVector2* center) const {
    DrawWhole(aVector2{static_cast<float>(x), static_cast<float>(y)}, color, scale, angle, center);
}

// The source is the current slot's full size, so a blurred slot draws at its enlarged size.
void aImage::DrawWhole(const aVector2& position, uint32_t color, const aVector2* scale, float angle,
                       const aVector2* center) const {
    aRect whole;
    whole.Set(0, 0, static_cast<uint16_t>(GetWidth()), static_cast<uint16_t>(GetHeight()));
    Draw(position, whole, color, scale, angle, center, false);
}

// A part of the picture; any bloom glow is clipped to that part.
void aImage::DrawRectAt(int16_t x, int16_t y, const aRect& source, uint32_t color, const aVector2* scale, float angle,
                        const aVector2* center) const {
    Draw(aVector2{static_cast<float>(x), static_cast<float>(y)}, source, color, scale, angle, center, true);
}

// Only records whose current format is 8888, with a 4-byte texture and no lock held, can be
// locked. For a rectangle at (10, 5) on a 4096-byte pitch, data is row 5 plus 10 pixels and pitch
// is 1024.
bool aImage::Lock(LockInfo& info, const aRect* rect, bool readOnly) {
    if (m_data == nullptr || m_data->GetFormat() != A_FORMAT_A8R8G8B8) {
        log_puts("Image format != A8R8G8B8, lock failed!");
        return false;
    }
    TextureSlot* plain = m_data->slots[SLOT_PLAIN].get();
    if (plain == nullptr || plain->texture == nullptr || plain->texture->bytesPerPixel != 4 || m_data->locked) {
        log_puts("Image lock failed!");
        return false;
    }
    aRect r;
    r.Set(0, 0, plain->imageWidth, plain->imageHeight);
    if (rect != nullptr) {
        r = *rect;
    }
    // The rectangle must lie inside the picture: the copy has nothing beyond it.
    if (r.x < 0 || r.y < 0 || r.width == 0 || r.height == 0 || r.x + r.width > plain->imageWidth ||
        r.y + r.height > plain->imageHeight) {
        log_puts("Image lock failed!");
        return false;
    }
    platform::Texture* texture = plain->texture;
    info.pitch = texture->pitch / 4;
    info.data = rowOf(texture, r.y) + r.x;
    info.rect = r;
    m_data->locked = true;
    m_data->lockReadOnly = readOnly;
    m_data->lockRect = r;
    m_data->lockData = texture->pixels.data();
    m_data->lockFormat = A_FORMAT_A8R8G8B8;
    return true;
}

// Only the locked rectangle is uploaded, and only for a writable lock on a live device; the lock
// ends in every case.
void aImage::Unlock() {
    if (m_data == nullptr || !m_data->locked) {
        return;
    }
    TextureSlot* plain = m_data->slots[SLOT_PLAIN].get();
    platform::RenderDevice* device = renderDevice();
    if (!m_data->lockReadOnly && plain != nullptr && plain->texture != nullptr && device != nullptr) {
        const aRect& r = m_data->lockRect;
        device->uploadTexture(plain->texture, r.x, r.y, r.width, r.height);
    }
    m_data->locked = false;
    m_data->lockData = nullptr;
}

// Reads the plain picture's copy whatever effect is shown, and needs no lock; 0 outside the
// picture.
uint32_t aImage::GetPixel(int x, int y) const {
    if (m_data == nullptr) {
        return 0;
    }
    const TextureSlot* plain = m_data->slots[SLOT_PLAIN].get();
    if (plain == nullptr || plain->texture == nullptr || x < 0 || y < 0 || x >= plain->imageWidth ||
        y >= plain->imageHeight) {
        return 0;
    }
    return image_readColor(plain->texture->row(y), static_cast<std::size_t>(x), plain->format);
}

// The callbacks take no user pointer; they work on the global list alone.
void aImage::InstallDeviceHooks(aGraphServer& server) {
    aGraphServer::TextureHooks hooks;
    hooks.release = releaseAllTextures;
    hooks.recreateNext = recreateNextTexture;
    server.setTextureHooks(hooks);
}

// ---- wrapped fill ----

namespace {

struct WrapDraw {
    const aImage* image;
    uint32_t color;
};

// Each tile is drawn unscaled and unrotated, with its glow clipped to the tile.
void drawTile(void* user, const aImageTile& tile) {
    const WrapDraw* w = static_cast<const WrapDraw*>(user);
    w->image->Draw(aVector2{tile.x, tile.y}, tile.source, w->color, nullptr, 0.0f, nullptr, true);
}

}  // namespace

// The tiles image_wrapTiles computes from the source, target, offsets and overlap flag are drawn
// through drawTile.
void DrawImageWrapped(const aImage& image, const aRect& source, const aRect& target, uint32_t color, float offsetY,
                      float offsetX, bool overlap) {
    WrapDraw draw{&image, color};
    image_wrapTiles(source, target, offsetY, offsetX, overlap, drawTile, &draw);
}

// Image formats are passed to the device without translation, so the build fails if the two
// numberings drift apart.
static_assert(A_FORMAT_A8R8G8B8 == platform::FORMAT_A8R8G8B8 && A_FORMAT_R5G6B5 == platform::FORMAT_R5G6B5 &&
                  A_FORMAT_A1R5G5B5 == platform::FORMAT_A1R5G5B5 && A_FORMAT_A4R4G4B4 == platform::FORMAT_A4R4G4B4 &&
                  A_FORMAT_R8G8B8 == platform::FORMAT_R8G8B8,
              "image formats are numbered as the device numbers them");
