#include "util/a_save_load.h"

#include <bit>
#include <cstring>
#include <functional>
#include <string_view>

#include "platform/pf_file_write.h"
#include "util/a_file.h"
#include "util/a_log.h"
#include "util/a_payload.h"
#include "util/a_save_load_codec.h"

namespace {

constexpr size_t HEADER_SIZE = 8;               // version, record count
constexpr size_t SMALLEST_RECORD = 1 + 4;       // empty name with its zero byte, length
constexpr size_t SMALLEST_IMAGE = HEADER_SIZE + SAVE_CHECKSUM_SIZE;
static_assert(SaveLoadSystem::IMAGE_LIMIT <= UINT32_MAX, "record offsets are kept in 32 bits");

size_t hashName(std::string_view name) {
    return std::hash<std::string_view>{}(name);
}

}  // namespace

void SaveLoadEntity::SaveChildren(SaveLoadSystem&) {}
void SaveLoadEntity::LoadChildren(SaveLoadSystem&) {}

SaveLoadSystem::SaveLoadSystem() : m_writer(IMAGE_LIMIT) {}

SaveLoadSystem::~SaveLoadSystem() = default;

void SaveLoadSystem::clear() {
    m_records = {};
    m_nameSlots = {};
    m_image.reset();
    m_imageSize = 0;
    // The writer keeps its block for the next save: it is taken whole (its pages are only touched
    // as far as an image reaches), and freeing and taking it again per save costs more than the save.
    m_writer.reset(false);
    m_recordCount = 0;
    m_refused = 0;
    m_mode = MODE_IDLE;
}

// ---------------------------------------------------------------------------------------------
// Saving

void SaveLoadSystem::BeginSave(const char* path, uint32_t version) {
    clear();
    m_path = path != nullptr ? path : "";
    m_writer.writeUInt(version);
    m_writer.writeUInt(0);  // the record count, known at the end
    m_mode = MODE_SAVING;
}

void SaveLoadSystem::SaveEntity(SaveLoadEntity* entity) {
    if (m_mode == MODE_LOADING) {
        log_puts("SaveLoadSystem: Error call to SaveEntity() in load progress!");
        return;
    }
    // Outside a save there is nothing to write to; once the image is over the limit the save has
    // failed and the rest of the tree is not worth visiting.
    if (m_mode != MODE_SAVING || entity == nullptr || !m_writer.ok()) {
        return;
    }
    entity->SaveChildren(*this);
    if (m_mode != MODE_SAVING) {
        return;  // a child ended the save
    }
    ++m_recordCount;
    m_writer.writeString(entity->GetName());
    const size_t lengthAt = m_writer.position();
    m_writer.writeUInt(0);
    const size_t start = m_writer.position();
    entity->SaveSelf(*this, m_writer);
    if (m_mode == MODE_SAVING && m_writer.ok()) {
        m_writer.patchUInt(lengthAt, static_cast<uint32_t>(m_writer.position() - start));
    }
}

bool SaveLoadSystem::finishSave(const std::function<bool(uint8_t*, size_t, std::string&)>& deliver) {
    std::string reason;
    bool ok = m_writer.ok() && m_writer.position() <= IMAGE_LIMIT - SAVE_CHECKSUM_SIZE;
    if (!ok) {
        reason = "the image is larger than the limit";
    }
    if (ok) {
        m_writer.patchUInt(4, m_recordCount);
        m_writer.writeUInt(0);  // room for the checksum
        ok = m_writer.ok();
        if (!ok) reason = "the image is larger than the limit";
    }
    if (ok) {
        save_sealImage(m_writer.data(), m_writer.position());
        ok = deliver(m_writer.data(), m_writer.position(), reason);
    }
    if (!ok) {
        log_printf("SaveLoadSystem: file \"%s\" save failed! %s", m_path.c_str(), reason.c_str());
    }
    return ok;
}

bool SaveLoadSystem::End() {
    bool ok = true;
    if (m_mode == MODE_SAVING) {
        ok = finishSave([this](uint8_t* data, size_t size, std::string& reason) {
            const std::string target = file_diskTarget(file_realPath(m_path.c_str()));
            platform::FileWriteError error;
            const bool written = platform::writeFileReplacing(target.c_str(), data, size, &error);
            if (!written) reason = platform::describeFileWriteError(error);
            file_noteDiskChange(target);
            return written;
        });
    }
    clear();
    return ok;
}

bool SaveLoadSystem::End(std::vector<uint8_t>& image) {
    image.clear();
    bool ok = true;
    if (m_mode == MODE_SAVING) {
        ok = finishSave([&image](uint8_t* data, size_t size, std::string&) {
            image.assign(data, data + size);
            return true;
        });
    }
    clear();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Loading

bool SaveLoadSystem::BeginLoad(const char* path, int32_t expectedVersion) {
    clear();
    m_path = path != nullptr ? path : "";
    uint32_t size = 0;
    m_image.reset(file_readFullAndMalloc(m_path.c_str(), size));
    m_imageSize = m_image ? size : 0;
    return openImage(m_path.c_str(), expectedVersion);
}

bool SaveLoadSystem::BeginLoad(const void* image, size_t size, int32_t expectedVersion, const char* name) {
    clear();
    m_path = name != nullptr ? name : "";
    if (image != nullptr && size > 0 && size <= IMAGE_LIMIT) {
        m_image.reset(new uint8_t[size]);
        std::memcpy(m_image.get(), image, size);
        m_imageSize = size;
    }
    return openImage(m_path.c_str(), expectedVersion);
}

// Checks the image in m_image and indexes its records. Every length is compared with the bytes
// left before the checksum, in the width of size_t, so no record can reach past it.
bool SaveLoadSystem::openImage(const char* name, int32_t expectedVersion) {
    bool ok = m_image != nullptr && m_imageSize >= SMALLEST_IMAGE && m_imageSize <= IMAGE_LIMIT;
    ok = ok && save_openImage(m_image.get(), m_imageSize);
    if (ok) {
        m_loadedVersion = payload_getU32(m_image.get());
        ok = expectedVersion == ANY_VERSION || m_loadedVersion == static_cast<uint32_t>(expectedVersion);
    }
    if (ok) {
        const uint8_t* base = m_image.get();
        const size_t end = m_imageSize - SAVE_CHECKSUM_SIZE;
        const uint32_t count = payload_getU32(base + 4);
        size_t pos = HEADER_SIZE;
        ok = count <= (end - pos) / SMALLEST_RECORD;
        if (ok) {
            m_records.reserve(count);
            m_nameSlots.assign(std::bit_ceil(size_t{count} * 2 + 1), 0);
        }
        const size_t mask = m_nameSlots.size() - 1;
        for (uint32_t i = 0; ok && i < count; ++i) {
            const void* zero = std::memchr(base + pos, 0, end - pos);
            if (zero == nullptr) {
                ok = false;
                break;
            }
            const size_t nameEnd = static_cast<size_t>(static_cast<const uint8_t*>(zero) - base);
            if (end - nameEnd - 1 < 4) {
                ok = false;
                break;
            }
            const size_t length = payload_getU32(base + nameEnd + 1);
            const size_t start = nameEnd + 1 + 4;
            if (length > end - start) {
                ok = false;
                break;
            }
            const std::string_view name(reinterpret_cast<const char*>(base + pos), nameEnd - pos);
            m_records.push_back(Record{static_cast<uint32_t>(pos), static_cast<uint32_t>(name.size()),
                                       static_cast<uint32_t>(start), static_cast<uint32_t>(length)});
            // The first record of a name wins: a later one is not entered.
            for (size_t slot = hashName(name) & mask;; slot = (slot + 1) & mask) {
                if (m_nameSlots[slot] == 0) {
                    m_nameSlots[slot] = i + 1;
                    break;
                }
                if (recordName(m_records[m_nameSlots[slot] - 1]) == name) {
                    break;
                }
            }
            pos = start + length;
        }
    }
    if (!ok) {
        clear();
        log_printf("SaveLoadSystem: file \"%s\" load failed!", name);
        return false;
    }
    m_mode = MODE_LOADING;
    return true;
}

const SaveLoadSystem::Record* SaveLoadSystem::findRecord(std::string_view name) const {
    if (m_nameSlots.empty()) {
        return nullptr;
    }
    const size_t mask = m_nameSlots.size() - 1;
    for (size_t slot = hashName(name) & mask;; slot = (slot + 1) & mask) {
        const uint32_t entry = m_nameSlots[slot];
        if (entry == 0) {
            return nullptr;
        }
        const Record& record = m_records[entry - 1];
        if (recordName(record) == name) {
            return &record;
        }
    }
}

bool SaveLoadSystem::LoadEntity(SaveLoadEntity* entity) {
    if (m_mode == MODE_SAVING) {
        log_puts("SaveLoadSystem: Error call to LoadEntity() in save progress!");
        return false;
    }
    if (entity == nullptr) {
        return false;
    }
    entity->LoadChildren(*this);
    if (m_mode != MODE_LOADING) {
        return false;
    }
    const Record* found = findRecord(entity->GetName());
    if (found == nullptr) {
        return false;
    }
    // The image stays put while loading: LoadSelf may load other entities, but nothing frees or
    // moves the image (or the index) before End.
    const Record record = *found;
    aPayloadReader in(m_image.get() + record.start, record.length);
    entity->LoadSelf(*this, in);
    if (!in.ok()) {
        log_printf("SaveLoadSystem: record \"%s\" damaged!", entity->GetName().c_str());
        ++m_refused;
        return false;
    }
    return true;
}
