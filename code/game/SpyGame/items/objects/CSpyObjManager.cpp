#include "items/objects/CSpyObjManager.h"

#include <algorithm>
#include <vector>

#include "items/objects/CSpyObjAdvAnim.h"
#include "items/objects/CSpyObjAnimation.h"
#include "items/objects/CSpyObjImage.h"
#include "items/objects/CSpyObjParticles.h"
#include "items/objects/CSpyObjStrLine.h"
#include "items/objects/CSpyObjText.h"
#include "items/objects/CSpyObjVideo.h"
#include "util/a_file.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

namespace {
// The smallest entry: an empty name's zero byte and the length.
constexpr std::size_t kMinEntrySize = 1 + 4;
}  // namespace

CSpyObjManager::CSpyObjManager() = default;
CSpyObjManager::~CSpyObjManager() = default;

std::shared_ptr<CSpyObject> CSpyObjManager::CreateObject(const std::string& className) {
    if (className == CSpyObject::GetClassStaticName()) return std::make_shared<CSpyObject>();
    if (className == CSpyObjImage::GetClassStaticName()) return std::make_shared<CSpyObjImage>();
    if (className == CSpyObjAnimation::GetClassStaticName()) return std::make_shared<CSpyObjAnimation>();
    if (className == CSpyObjAdvAnim::GetClassStaticName()) return std::make_shared<CSpyObjAdvAnim>();
    if (className == CSpyObjParticles::GetClassStaticName()) return std::make_shared<CSpyObjParticles>();
    if (className == CSpyObjText::GetClassStaticName()) return std::make_shared<CSpyObjText>();
    if (className == CSpyObjStrLine::GetClassStaticName()) return std::make_shared<CSpyObjStrLine>();
    if (className == CSpyObjVideo::GetClassStaticName()) return std::make_shared<CSpyObjVideo>();
    return nullptr;
}

void CSpyObjManager::CreateObjects(const char* path, const char* roomName, const char* dataFolder) {
    aOptionsFile reader;
    if (file_exists(path)) reader.load(path);
    CreateObjects(reader, roomName, dataFolder);
}

void CSpyObjManager::CreateObjects(aOptionsFile& reader, const char* roomName, const char* dataFolder) {
    SetName(std::string("SpyObjManager : ") + roomName);
    for (reader.firstSection(); !reader.isSectionEnd(); reader.nextSection()) {
        const std::string section = reader.getSectionName();
        const std::string className = reader.getKey("Class");
        std::shared_ptr<CSpyObject> obj = CreateObject(className);
        if (!obj) {
            log_printf("CSpyObjManager::CreateObjects(). Not find class '%s' for object '%s'", className.c_str(),
                       section.c_str());
            continue;
        }
        obj->Init(section, roomName, reader, dataFolder);
        m_objects.push_back(obj);
        if (className != obj->GetClassName()) {
            log_printf("Warning, class '%s' return difference names in methods GetClassStaticName() and GetClassName().",
                       className.c_str());
        }
    }
}

CSpyObject* CSpyObjManager::FindObject(const std::string& name) const {
    for (const auto& obj : m_objects) {
        if (obj->GetName() == name) return obj.get();
    }
    return nullptr;
}

CSpyObject* CSpyObjManager::GetObject(const std::string& name) const {
    CSpyObject* obj = FindObject(name);
    if (obj == nullptr) log_printf("CSpyObjManager::GetObject(). Cannot find object: %s", name.c_str());
    return obj;
}

bool CSpyObjManager::HasObject(const std::string& name) const { return FindObject(name) != nullptr; }

CSpyObject* CSpyObjManager::CloneObject(const std::string& sourceName, const std::string& newName,
                                        const aVector2* startPos, const uint32_t* startColor) {
    CSpyObject* src = GetObject(sourceName);
    if (src == nullptr) return nullptr;
    std::shared_ptr<CSpyObject> obj = CreateObject(src->GetClassName());
    if (!obj) return nullptr;
    obj->CopyFrom(*src);
    obj->SetName(newName);
    obj->SetStartPos(startPos != nullptr ? *startPos : src->GetStartPos());
    obj->SetStartColor(startColor != nullptr ? *startColor : src->GetStartColor());
    m_objects.push_back(obj);
    return obj.get();
}

aPayloadWriter& CSpyObjManager::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    out.writeCount(m_objects.size());
    for (const auto& obj : m_objects) {
        out.writeString(obj->GetName());
        const std::size_t lengthAt = out.position();
        out.writeUInt(0);
        obj->SaveSelf(system, out);
        if (!out.ok()) break;
        out.patchUInt(lengthAt, static_cast<uint32_t>(out.position() - lengthAt - 4));
    }
    return out;
}

aPayloadReader& CSpyObjManager::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    const uint32_t count = in.readCount(kMinEntrySize);
    if (!in.ok()) {
        log_printf("CSpyObjManager::LoadSelf(). Record '%s' is damaged: entry count", GetName().c_str());
        return in;
    }
    // The n-th entry of a name goes to the n-th object of that name: the objects sorted by name
    // (manager order kept within a name), with a count of the entries each name has taken so far.
    std::vector<CSpyObject*> byName;
    byName.reserve(m_objects.size());
    for (const auto& obj : m_objects) {
        byName.push_back(obj.get());
    }
    const auto nameLess = [](const CSpyObject* a, const CSpyObject* b) { return a->GetName() < b->GetName(); };
    std::stable_sort(byName.begin(), byName.end(), nameLess);
    std::vector<uint32_t> taken(byName.size(), 0);
    std::vector<uint8_t> block;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = in.readString();
        const uint32_t length = in.readUInt();
        if (!in.ok() || length > in.remaining()) {
            in.fail();
            log_printf("CSpyObjManager::LoadSelf(). Record '%s' is damaged at entry %u", GetName().c_str(), i);
            return in;
        }
        block.resize(length);
        in.readBytes(block.data(), length);
        const auto first = std::lower_bound(byName.begin(), byName.end(), name,
                                            [](const CSpyObject* obj, const std::string& n) { return obj->GetName() < n; });
        const auto last = std::upper_bound(first, byName.end(), name,
                                           [](const std::string& n, const CSpyObject* obj) { return n < obj->GetName(); });
        CSpyObject* target = nullptr;
        if (first != last) {
            uint32_t& used = taken[static_cast<size_t>(first - byName.begin())];
            if (used < static_cast<uint32_t>(last - first)) {
                target = first[used];
            }
            ++used;
        }
        if (target == nullptr) continue;
        aPayloadReader entry(block.data(), block.size());
        target->LoadSelf(system, entry);
        if (!entry.ok() || !entry.atEnd()) {
            log_printf("CSpyObjManager::LoadSelf(). Object '%s' of record '%s' read %u of %u bytes%s", name.c_str(),
                       GetName().c_str(), static_cast<uint32_t>(entry.position()), length,
                       entry.ok() ? "" : ", block damaged");
        }
    }
    return in;
}
