#include "items/objects/CSpyObjManager.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "items/objects/CSpyObjAdvAnim.h"
#include "items/objects/CSpyObjAnimation.h"
#include "items/objects/CSpyObjImage.h"
#include "items/objects/CSpyObjParticles.h"
#include "items/objects/CSpyObjStrLine.h"
#include "items/objects/CSpyObjText.h"
#include "items/objects/CSpyObjVideo.h"
#include "items/cItemValues.h"
#include "util/a_file.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

namespace {
// The smallest entry: an empty name's zero byte and the length.
constexpr std::size_t kMinEntrySize = 1 + 4;

// The objects sorted by name (manager order kept within a name), with a count of the entries each
// name has taken so far: the n-th entry of a name goes to the n-th object of that name.
class ObjectsByName {
public:
    // Made after the first `consumed` objects (in manager order) have taken their entries.
    ObjectsByName(const std::deque<std::shared_ptr<CSpyObject>>& objects, std::size_t consumed) {
        m_sorted.reserve(objects.size());
        for (std::size_t i = 0; i < objects.size(); ++i) m_sorted.push_back(Entry{objects[i].get(), i});
        std::stable_sort(m_sorted.begin(), m_sorted.end(),
                         [](const Entry& a, const Entry& b) { return a.object->GetName() < b.object->GetName(); });
        m_taken.assign(m_sorted.size(), 0);
        // Within a name the consumed objects come first; each name's count sits at its first object.
        std::size_t first = 0;
        for (std::size_t k = 0; k < m_sorted.size(); ++k) {
            if (m_sorted[k].object->GetName() != m_sorted[first].object->GetName()) first = k;
            if (m_sorted[k].index < consumed) ++m_taken[first];
        }
    }

    // The object the next entry of `name` goes to, or null when the name has no object left.
    CSpyObject* Take(std::string_view name) {
        const auto first = std::lower_bound(m_sorted.begin(), m_sorted.end(), name, [](const Entry& e, std::string_view n) {
            return std::string_view(e.object->GetName()) < n;
        });
        const auto last = std::upper_bound(first, m_sorted.end(), name, [](std::string_view n, const Entry& e) {
            return n < std::string_view(e.object->GetName());
        });
        if (first == last) return nullptr;
        uint32_t& used = m_taken[static_cast<std::size_t>(first - m_sorted.begin())];
        CSpyObject* target = used < static_cast<uint32_t>(last - first) ? first[used].object : nullptr;
        ++used;
        return target;
    }

private:
    struct Entry {
        CSpyObject* object;
        std::size_t index;  // in manager order
    };
    std::vector<Entry> m_sorted;
    std::vector<uint32_t> m_taken;
};
// A class the factory makes (exact, with case).
bool isObjectClass(const std::string& name) {
    for (const char* c : {CSpyObject::GetClassStaticName(), CSpyObjImage::GetClassStaticName(),
                          CSpyObjAnimation::GetClassStaticName(), CSpyObjAdvAnim::GetClassStaticName(),
                          CSpyObjParticles::GetClassStaticName(), CSpyObjText::GetClassStaticName(),
                          CSpyObjStrLine::GetClassStaticName(), CSpyObjVideo::GetClassStaticName()}) {
        if (name == c) return true;
    }
    return false;
}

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
    const std::string room(roomName);
    for (reader.firstSection(); !reader.isSectionEnd(); reader.nextSection()) {
        const std::string section = reader.getSectionName();
        const cItemValues values("CSpyObjManager", "CreateObjects", room, reader);
        const std::string className = values.Name(
            "Class", ValueKind::Other, "object class", isObjectClass,
            "the object is left out", true);
        std::shared_ptr<CSpyObject> obj = CreateObject(className);
        if (!obj) continue;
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
    // The n-th entry of a name goes to the n-th object of that name. A record this manager wrote
    // lists its objects in manager order, so as long as every entry so far has matched the object
    // at its own place, entry i goes to object i when the names agree; the index by name is made
    // only once an entry is found out of place.
    std::optional<ObjectsByName> byName;
    for (uint32_t i = 0; i < count; ++i) {
        // The name is looked at in place in the record: no copy is made of it.
        const std::string_view name = in.readStringView();
        const uint32_t length = in.readUInt();
        if (!in.ok() || length > in.remaining()) {
            in.fail();
            log_printf("CSpyObjManager::LoadSelf(). Record '%s' is damaged at entry %u", GetName().c_str(), i);
            return in;
        }
        aPayloadReader entry = in.readBlock(length);
        CSpyObject* target = nullptr;
        if (!byName && i < m_objects.size() && m_objects[i]->GetName() == name) {
            target = m_objects[i].get();
        } else {
            if (!byName) byName.emplace(m_objects, i);
            target = byName->Take(name);
        }
        if (target == nullptr) continue;
        target->LoadSelf(system, entry);
        if (!entry.ok() || !entry.atEnd()) {
            log_printf("CSpyObjManager::LoadSelf(). Object '%.*s' of record '%s' read %u of %u bytes%s",
                       static_cast<int>(name.size()), name.data(), GetName().c_str(), static_cast<uint32_t>(entry.position()), length,
                       entry.ok() ? "" : ", block damaged");
        }
    }
    return in;
}
