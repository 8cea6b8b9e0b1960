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
    if (space != JCS_GRAYSCALE && space != JCS_YCbCr && space != JCS_RGB) {
        jpeg_destroy_decompress(&cinfo);
        return aImageError::Unsupported;
    }
    cinfo.out_color_space = JCS_EXT_BGRA;  // ARGB words on a little-endian machine
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != cinfo.image_width || cinfo.output_height != cinfo.image_height ||
        cinfo.output_components != 4) {
        jpeg_destroy_decompress(&cinfo);
        return aImageError::CorruptData;
    }

    std::size_t pitch = 0;
    uint32_t* const pixels =
        target.reserve(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), pitch);
    if (pixels == nullptr) {
        jpeg_destroy_decompress(&cinfo);
        return aImageError::NoMemory;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels + static_cast<std::size_t>(cinfo.output_scanline) * pitch);
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            break;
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
