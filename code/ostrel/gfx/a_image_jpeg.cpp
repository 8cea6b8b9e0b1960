#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "gfx/a_image_decoders.h"

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back into
// decodeJpeg. Warnings (damaged data that libjpeg patches over) are only counted; nothing is printed.
struct JpegErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int warnings;
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    std::longjmp(errors->jump, 1);
}

void jpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0) {
        reinterpret_cast<JpegErrors*>(cinfo->err)->warnings++;
    }
}

void jpegOutputMessage(j_common_ptr) {}

// CMYK samples (libjpeg turns YCCK into CMYK) to ARGB. Files with the APP14 colour marker store the
// inks inverted (0 = full ink), as print-oriented editors write them; others store them plainly.
void cmykRow(const uint8_t* src, uint32_t* dst, std::size_t width, bool inverted) {
    for (std::size_t x = 0; x < width; ++x, src += 4) {
        uint32_t c = src[0], m = src[1], y = src[2], k = src[3];
        if (!inverted) {
            c = 255u - c;
            m = 255u - m;
            y = 255u - y;
            k = 255u - k;
        }
        const uint32_t r = (c * k + 127u) / 255u;
        const uint32_t g = (m * k + 127u) / 255u;
        const uint32_t b = (y * k + 127u) / 255u;
        dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

// setjmp and every libjpeg call stay in this one function; its locals are plain data, so the jump
// skips no destructor. Values changed after setjmp and read after the jump are volatile.
aImageError decodeJpeg(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target) {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jpegErrorExit;
    errors.pub.emit_message = jpegEmitMessage;
    errors.pub.output_message = jpegOutputMessage;
    errors.warnings = 0;
    volatile aImageError result = aImageError::CorruptData;

    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        if (errors.pub.msg_code == JERR_IMAGE_TOO_BIG) {
            return aImageError::TooLarge;
        }
        return result;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return aImageError::CorruptData;
    }
    if (!image_sizeAllowed(cinfo.image_width, cinfo.image_height, maxSize)) {
        jpeg_destroy_decompress(&cinfo);
        return aImageError::TooLarge;
    }
    const J_COLOR_SPACE space = cinfo.jpeg_color_space;
    const bool inks = space == JCS_CMYK || space == JCS_YCCK;
    if (space != JCS_GRAYSCALE && space != JCS_YCbCr && space != JCS_RGB && !inks) {
        jpeg_destroy_decompress(&cinfo);
        return aImageError::Unsupported;
    }
    // ARGB words on a little-endian machine straight from libjpeg; inks go through one row of CMYK.
    cinfo.out_color_space = inks ? JCS_CMYK : JCS_EXT_BGRA;
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != cinfo.image_width || cinfo.output_height != cinfo.image_height ||
        cinfo.output_components != 4) {
        jpeg_destroy_decompress(&cinfo);
        return aImageError::CorruptData;
    }
    const bool inverted = cinfo.saw_Adobe_marker != FALSE;
    // The ink row lives in libjpeg's image pool, so the jump frees it with the decompressor.
    JSAMPARRAY inkRow = inks ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                          cinfo.output_width * 4u, 1)
                             : nullptr;

    std::size_t pitch = 0;
    uint32_t* const pixels =
        target.reserve(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), pitch);
    if (pixels == nullptr) {
        jpeg_destroy_decompress(&cinfo);
        return aImageError::NoMemory;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        uint32_t* const dst = pixels + static_cast<std::size_t>(cinfo.output_scanline) * pitch;
        JSAMPROW row = inks ? inkRow[0] : reinterpret_cast<JSAMPROW>(dst);
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            break;
        }
        if (inks) {
            cmykRow(row, dst, cinfo.output_width, inverted);
        }
    }
    if (cinfo.output_scanline != cinfo.output_height) {
        jpeg_destroy_decompress(&cinfo);
        return aImageError::CorruptData;
    }
    jpeg_finish_decompress(&cinfo);
    // libjpeg fills a truncated or damaged file with grey and warns: we do not show such a picture.
    result = errors.warnings > 0 ? aImageError::CorruptData : aImageError::None;
    jpeg_destroy_decompress(&cinfo);
    return result;
}

}  // namespace

aImageError image_decodeJPEG(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target) {
    if (data == nullptr || size == 0 || maxSize <= 0) {
        return aImageError::CorruptData;
    }
    return decodeJpeg(data, size, maxSize, target);
}
