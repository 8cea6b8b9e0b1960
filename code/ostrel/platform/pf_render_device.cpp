/*
 * Holds what every device shares: a texture's byte layout and CPU copy, the set of textures a
 * device made (kept so its destructor can orphan those still alive), disposal that sends a texture
 * to its maker or frees it, and a primitive draw's vertex count.
 */
#include "platform/pf_render_device.h"

namespace platform {

int textureBytesPerPixel(int format) {
    switch (format) {
        case FORMAT_R5G6B5:
        case FORMAT_A1R5G5B5:
        case FORMAT_A4R4G4B4:
            return 2;
        default:
            return 4;
    }
}

// No texture is deleted here: holders keep their pointers, and disposeTexture deletes a texture
// once its owner is null.
RenderDevice::~RenderDevice() {
    for (Texture* texture : m_textures) {
        texture->owner = nullptr;
        texture->handle = 0;  // the device's names went with it
    }
}

void RenderDevice::adoptTexture(Texture* texture) {
    texture->owner = this;
    m_textures.insert(texture);
}

void RenderDevice::forgetTexture(Texture* texture) {
    m_textures.erase(texture);
    texture->owner = nullptr;
}

Texture* RenderDevice::newTexture(int width, int height, int format, TextureFill fill) {
    auto* texture = new Texture;
    texture->width = width;
    texture->height = height;
    texture->format = format;
    texture->bytesPerPixel = textureBytesPerPixel(format);
    // Rows are not padded: a 10-pixel-wide R5G6B5 texture has a pitch of 20, so 10 rows take 200
    // bytes.
    texture->pitch = width * texture->bytesPerPixel;
    const std::size_t bytes = static_cast<std::size_t>(texture->pitch) * static_cast<std::size_t>(height);
    if (fill == TextureFill::Zero) {
        texture->pixels.assign(bytes, 0);
    } else {
        texture->pixels.resize(bytes);
    }
    return texture;
}

void disposeTexture(Texture* texture) {
    if (texture == nullptr) return;
    if (texture->owner != nullptr) {
        texture->owner->releaseTexture(texture);
    } else {
        delete texture;
    }
}

// A line list of 3 reads 6 vertices, a line strip of 3 reads 4, and 3 triangles read 5; a count of
// zero or less reads none.
int primitiveVertexCount(Primitive type, int primitiveCount) {
    if (primitiveCount <= 0) return 0;
    switch (type) {
        case Primitive::LineList:
            return primitiveCount * 2;
        case Primitive::LineStrip:
            return primitiveCount + 1;
        case Primitive::TriangleStrip:
        case Primitive::TriangleFan:
            return primitiveCount + 2;
    }
    return 0;
}

}  // namespace platform
