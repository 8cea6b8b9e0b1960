#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "items/objects/CSpyObject.h"

// The scene objects of one room: made from the room's "objects.ini" by class name, owned in
// creation order, found by name (the first of a name), cloned, and saved as one record.
//
// Record: the entry count (32 bits), then per object in order its name (zero-terminated), the
// length of its block (32 bits) and the block. On load the n-th entry of a name goes to the n-th
// object of that name; an entry without an object, or one that its object did not read exactly,
// is skipped by its length. A damaged entry header ends the load with a log line.
class CSpyObjManager : public SaveLoadEntity {
public:
    CSpyObjManager();
    ~CSpyObjManager() override;
    CSpyObjManager(const CSpyObjManager&) = delete;
    CSpyObjManager& operator=(const CSpyObjManager&) = delete;

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;

    // Names the record after the room and makes an object of every section of the file.
    void CreateObjects(const char* path, const char* roomName, const char* dataFolder);
    // The same from a settings reader already read (tests, tools).
    void CreateObjects(aOptionsFile& reader, const char* roomName, const char* dataFolder);
    // A new object of the class (compared exactly, case included), or null.
    static std::shared_ptr<CSpyObject> CreateObject(const std::string& className);
    // The first object of the name, or null (logged).
    CSpyObject* GetObject(const std::string& name) const;
    bool HasObject(const std::string& name) const;
    // A copy of the source under a new name, appended; the start position and colour are the given
    // ones or the source's. Null (logged) when there is no source.
    CSpyObject* CloneObject(const std::string& sourceName, const std::string& newName, const aVector2* startPos,
                            const uint32_t* startColor);

    const std::deque<std::shared_ptr<CSpyObject>>& GetObjects() const { return m_objects; }
    // Gives every object up (the room's pictures they show are about to go).
    void Clear() { m_objects.clear(); }

private:
    CSpyObject* FindObject(const std::string& name) const;

    std::deque<std::shared_ptr<CSpyObject>> m_objects;
};
