#include <cstdio>  // libmng pulls in jpeglib.h, which needs FILE

#include <libmng.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/a_image_decoders.h"
#include "platform/pf_time.h"

namespace {

// What the callbacks of one decode share, reached through the handle's user data.
struct JngStream {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    int maxSize = 0;
    bool refusedSize = false;
    // The canvas: the target's rows, once the size is known.
    uint32_t* canvas = nullptr;
    std::size_t pitch = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // Lines libmng asks for outside the canvas land here and are dropped.
    std::vector<uint32_t> spareLine;
};

JngStream& streamOf(mng_handle handle) {
    return *static_cast<JngStream*>(mng_get_userdata(handle));
}

// libmng loses a few blocks when a damaged stream stops it half way through a picture: every
// block of one decode is kept in a list, and whatever is left after cleanup is freed with it.
// The list of the decode in progress is per thread.
struct Block {
    Block* prev;
    Block* next;
    alignas(std::max_align_t) unsigned char data[1];
};
constexpr std::size_t kBlockHeader = offsetof(Block, data);

struct BlockList {
    Block* head = nullptr;
    ~BlockList() {
        while (head != nullptr) {
            Block* next = head->next;
            std::free(head);
            head = next;
        }
    }
};
thread_local BlockList* t_blocks = nullptr;

mng_ptr MNG_DECL jngAlloc(mng_size_t length) {
    if (t_blocks == nullptr || length > SIZE_MAX - kBlockHeader) {
        return nullptr;
    }
    // libmng expects zeroed blocks.
    Block* block = static_cast<Block*>(std::calloc(1, kBlockHeader + length));
    if (block == nullptr) {
        return nullptr;
    }
    block->prev = nullptr;
    block->next = t_blocks->head;
    if (block->next != nullptr) {
        block->next->prev = block;
    }
    t_blocks->head = block;
    return block->data;
}

void MNG_DECL jngFree(mng_ptr pointer, mng_size_t) {
    if (pointer == nullptr || t_blocks == nullptr) {
        return;
    }
    Block* block = reinterpret_cast<Block*>(static_cast<unsigned char*>(pointer) - kBlockHeader);
    if (block->prev != nullptr) {
        block->prev->next = block->next;
    } else {
        t_blocks->head = block->next;
    }
    if (block->next != nullptr) {
        block->next->prev = block->prev;
    }
    std::free(block);
}

// Makes `list` the current block list for its lifetime.
struct BlockScope {
    explicit BlockScope(BlockList& list) : previous(t_blocks) { t_blocks = &list; }
    ~BlockScope() { t_blocks = previous; }
    BlockList* previous;
};

mng_bool MNG_DECL jngOpen(mng_handle) {
    return MNG_TRUE;
}

mng_bool MNG_DECL jngClose(mng_handle) {
    return MNG_TRUE;
}

// Copies the next bytes and moves on, never past the end of the file's bytes.
mng_bool MNG_DECL jngRead(mng_handle handle, mng_ptr buffer, mng_uint32 length, mng_uint32p read) {
    JngStream& s = streamOf(handle);
    const std::size_t left = s.size - s.position;
    const std::size_t count = length < left ? length : left;
    if (count > 0) {
        std::memcpy(buffer, s.data + s.position, count);
        s.position += count;
    }
    *read = static_cast<mng_uint32>(count);
    return MNG_TRUE;
}

// The header's size is checked before libmng allocates anything for the picture.
mng_bool MNG_DECL jngHeader(mng_handle handle, mng_uint32 width, mng_uint32 height) {
    JngStream& s = streamOf(handle);
    if (!image_sizeAllowed(width, height, s.maxSize)) {
        s.refusedSize = true;
        return MNG_FALSE;
    }
    return MNG_TRUE;
}

mng_ptr MNG_DECL jngCanvasLine(mng_handle handle, mng_uint32 line) {
    JngStream& s = streamOf(handle);
    if (s.canvas == nullptr || line >= s.height) {
        return s.spareLine.data();
    }
    return s.canvas + static_cast<std::size_t>(line) * s.pitch;
}

mng_bool MNG_DECL jngRefresh(mng_handle, mng_uint32, mng_uint32, mng_uint32, mng_uint32) {
    return MNG_TRUE;
}

mng_uint32 MNG_DECL jngTicks(mng_handle) {
    return platform::tickMs();
}

mng_bool MNG_DECL jngTimer(mng_handle, mng_uint32) {
    return MNG_TRUE;
}

struct MngHandle {
    mng_handle handle = MNG_NULL;
    ~MngHandle() {
        if (handle != MNG_NULL) {
            mng_cleanup(&handle);
        }
    }
};

}  // namespace

aImageError image_decodeJNG(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target) {
    if (data == nullptr || size == 0 || maxSize <= 0) {
        return aImageError::CorruptData;
    }
    BlockList blocks;  // destroyed last: frees what cleanup left
    BlockScope scope(blocks);
    JngStream stream;
    stream.data = data;
    stream.size = size;
    stream.maxSize = maxSize;

    MngHandle mng;
    mng.handle = mng_initialize(&stream, jngAlloc, jngFree, MNG_NULL);
    if (mng.handle == MNG_NULL) {
        return aImageError::NoMemory;
    }
    const mng_handle h = mng.handle;
    if (mng_setcb_openstream(h, jngOpen) != MNG_NOERROR || mng_setcb_closestream(h, jngClose) != MNG_NOERROR ||
        mng_setcb_readdata(h, jngRead) != MNG_NOERROR || mng_setcb_processheader(h, jngHeader) != MNG_NOERROR ||
        mng_setcb_getcanvasline(h, jngCanvasLine) != MNG_NOERROR || mng_setcb_refresh(h, jngRefresh) != MNG_NOERROR ||
        mng_setcb_gettickcount(h, jngTicks) != MNG_NOERROR || mng_setcb_settimer(h, jngTimer) != MNG_NOERROR ||
        mng_set_maxcanvassize(h, static_cast<mng_uint32>(maxSize), static_cast<mng_uint32>(maxSize)) != MNG_NOERROR) {
        return aImageError::CorruptData;
    }
    if (mng_read(h) != MNG_NOERROR) {
        return stream.refusedSize ? aImageError::TooLarge : aImageError::CorruptData;
    }
    if (mng_get_sigtype(h) != mng_it_jng) {
        return aImageError::UnknownFormat;
    }
    const mng_uint32 width = mng_get_imagewidth(h);
    const mng_uint32 height = mng_get_imageheight(h);
    if (!image_sizeAllowed(width, height, maxSize)) {
        return aImageError::TooLarge;
    }
    std::size_t pitch = 0;
    uint32_t* pixels = target.reserve(static_cast<int>(width), static_cast<int>(height), pitch);
    if (pixels == nullptr) {
        return aImageError::NoMemory;
    }
    // libmng blends into the canvas: it starts transparent black.
    if (!target.zeroFilled()) {
        for (mng_uint32 y = 0; y < height; ++y) {
            std::memset(pixels + static_cast<std::size_t>(y) * pitch, 0, static_cast<std::size_t>(width) * 4u);
        }
    }
    stream.canvas = pixels;
    stream.pitch = pitch;
    stream.width = width;
    stream.height = height;
    stream.spareLine.assign(width, 0);
    if (mng_set_canvasstyle(h, MNG_CANVAS_BGRA8) != MNG_NOERROR) {
        return aImageError::CorruptData;
    }
    const mng_retcode shown = mng_display(h);
    if (shown != MNG_NOERROR && shown != MNG_NEEDTIMERWAIT) {
        return aImageError::CorruptData;
    }
    return aImageError::None;
}
