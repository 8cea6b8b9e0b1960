/*
 * One global probe, set by SetValueProbe, sees each value read passed to ProbeValueRead and may
 * replace the read value; ValueKindName gives each value kind a readable word.
 */
#include "cValueProbe.h"

namespace {
cValueProbe* g_probe = nullptr;
}  // namespace

// Other shares "name" with the fallback after the switch, which covers a value outside the
// enumeration.
const char* ValueKindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::Number: return "number";
        case ValueKind::Flag: return "flag";
        case ValueKind::Word: return "word";
        case ValueKind::Colour: return "colour";
        case ValueKind::Rect: return "rectangle";
        case ValueKind::Point: return "point";
        case ValueKind::Item: return "item";
        case ValueKind::ItemOfAnyRoom: return "item of any room";
        case ValueKind::ItemByName: return "item by its name";
        case ValueKind::ItemPrefix: return "item prefix";
        case ValueKind::ItemGroup: return "item group";
        case ValueKind::Text: return "text";
        case ValueKind::TextPrefix: return "text prefix";
        case ValueKind::Sound: return "sound";
        case ValueKind::Picture: return "picture";
        case ValueKind::Font: return "font";
        case ValueKind::Room: return "room";
        case ValueKind::Personage: return "personage";
        case ValueKind::Task: return "task";
        case ValueKind::Other: return "name";
        case ValueKind::PicturePrefix: return "picture prefix";
    }
    return "name";
}

void SetValueProbe(cValueProbe* probe) { g_probe = probe; }
cValueProbe* GetValueProbe() { return g_probe; }

// With no probe set, returns false at once; otherwise the probe always sees the read through
// OnRead, and value is overwritten only when Replace returns a string, giving true.
bool ProbeValueRead(const ValueRead& read, std::string& value) {
    if (g_probe == nullptr) return false;
    g_probe->OnRead(read);
    const std::string* replaced = g_probe->Replace(read);
    if (replaced == nullptr) return false;
    value = *replaced;
    return true;
}
