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
