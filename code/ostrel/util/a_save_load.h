#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/a_payload.h"

class SaveLoadSystem;

// Base of every persistent object. Each entity owns one named record in the save file; it writes
// and reads its payload itself through the payload cursors (see util/a_payload.h), and names its
// sub-entities in SaveChildren / LoadChildren so that the system visits them too.
class SaveLoadEntity {
public:
    SaveLoadEntity() = default;
    explicit SaveLoadEntity(std::string name) : m_name(std::move(name)) {}
    virtual ~SaveLoadEntity() = default;

    // Reads the record's payload and returns the cursor, now after the bytes read. The cursor ends
    // where the record ends; once it has failed every read gives a neutral value, so read into
    // temporaries and apply them only when `in.ok()` holds at the end.
    virtual aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) = 0;
    // Writes the payload and returns the cursor, now after the bytes written.
    virtual aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) = 0;
    // Calls SaveLoadSystem::SaveEntity / LoadEntity for each owned sub-entity.
    virtual void SaveChildren(SaveLoadSystem& system);
    virtual void LoadChildren(SaveLoadSystem& system);

    // The record name, unique within one file.
    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

protected:
    std::string m_name;
};

// Writes a tree of entities into one file and reads it back.
//
// File: version (u32), record count (u32), the records (name, zero byte, payload length L (u32),
// L payload bytes; children before their parent), checksum (u32); then every byte scrambled by its
// position (util/a_save_load_codec.h). A whole image is at most IMAGE_LIMIT bytes.
class SaveLoadSystem {
public:
    enum Mode : int32_t { MODE_SAVING = 0, MODE_LOADING = 1, MODE_IDLE = 2 };

    static constexpr size_t IMAGE_LIMIT = 10000000;
    // For BeginLoad: accept any stored version.
    static constexpr int32_t ANY_VERSION = -1;

    SaveLoadSystem();
    virtual ~SaveLoadSystem();
    SaveLoadSystem(const SaveLoadSystem&) = delete;
    SaveLoadSystem& operator=(const SaveLoadSystem&) = delete;

    // Starts an image for the virtual path; a load or save in progress is dropped.
    void BeginSave(const char* path, uint32_t version);
    // Writes the entity's children, then its own record. Only while saving.
    void SaveEntity(SaveLoadEntity* entity);
    // While saving: closes the image and replaces the file safely; false (and the old file left
    // as it was) when anything failed, the image limit included. In every mode: frees the image,
    // forgets the records and becomes idle.
    bool End();
    // As End, but hands the closed (scrambled) image over instead of writing a file.
    bool End(std::vector<uint8_t>& image);

    // Reads and checks a whole file (disk or archive). On failure the system is idle with no
    // records (a save in progress is dropped) and false is returned.
    bool BeginLoad(const char* path, int32_t expectedVersion);
    // The same for an image held in memory; `name` stands for the path in messages.
    bool BeginLoad(const void* image, size_t size, int32_t expectedVersion, const char* name = "memory");
    // Loads the entity's children, then finds its record and lets it read its payload. False when
    // the record is missing or damaged (the entity then keeps its state).
    bool LoadEntity(SaveLoadEntity* entity);

    Mode GetMode() const { return m_mode; }
    const std::string& GetPath() const { return m_path; }
    // The version of the image loaded last (0 when none).
    uint32_t GetLoadedVersion() const { return m_loadedVersion; }
    // Records found but refused (damaged payload) since the image was opened; a caller that loads
    // a tree through LoadChildren learns here whether any part of it was refused.
    uint32_t GetRefusedCount() const { return m_refused; }

private:
    // Offsets into the image (at most IMAGE_LIMIT bytes, so 32 bits hold them).
    struct Record {
        uint32_t nameAt;
        uint32_t nameLength;
        uint32_t start;
        uint32_t length;
    };

    // Seals the image and hands it to `deliver`, which says why when it fails; a failure is logged
    // with the file and the reason.
    bool finishSave(const std::function<bool(uint8_t*, size_t, std::string&)>& deliver);
    bool openImage(const char* name, int32_t expectedVersion);
    void clear();
    std::string_view recordName(const Record& record) const {
        return {reinterpret_cast<const char*>(m_image.get()) + record.nameAt, record.nameLength};
    }
    // The first record of the name, or null.
    const Record* findRecord(std::string_view name) const;


    // The records of the loaded image in file order, and an open-addressed table over their names
    // (a power of two of slots, at most half full; a slot holds a record's index + 1, 0 is empty)
    // in which only the first record of each name is entered.
    std::vector<Record> m_records;
    std::vector<uint32_t> m_nameSlots;
    Mode m_mode = MODE_IDLE;
    aPayloadWriter m_writer;         // the image being written
    std::unique_ptr<uint8_t[]> m_image;  // the image being read (plain after BeginLoad)
    size_t m_imageSize = 0;
    std::string m_path;
    uint32_t m_recordCount = 0;
    uint32_t m_loadedVersion = 0;
    uint32_t m_refused = 0;
};
