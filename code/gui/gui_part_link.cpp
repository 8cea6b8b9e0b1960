#include "gui_part_link.h"

#include "gui_style.h"
#include "gui_widget.h"

namespace GUI {

bool HoldsPart(const Widget* owner, const Widget* part) {
    if (owner == nullptr || part == nullptr) return false;
    if (owner == part) return true;
    for (const Widget* child : owner->GetChildren()) {
        if (HoldsPart(child, part)) return true;
    }
    return false;
}

void UnsubscribePart(const Widget* owner, Widget* part, std::string_view event, SubscriberInterface* subscriber) {
    if (!HoldsPart(owner, part)) return;
    if (Event* e = part->GetEvent(event)) e->Unsubscribe(subscriber);
}

Widget* FindPart(const Widget* owner, std::string_view suffix) {
    if (owner == nullptr) return nullptr;
    std::string name = owner->GetName();
    name.append(suffix);
    return owner->FindChild(name, true);
}

void UnpackColor(uint32_t argb, float (&rgba)[4]) {
    constexpr float k = 1.0f / 255.0f;
    rgba[0] = static_cast<float>((argb >> 16) & 0xFF) * k;
    rgba[1] = static_cast<float>((argb >> 8) & 0xFF) * k;
    rgba[2] = static_cast<float>(argb & 0xFF) * k;
    rgba[3] = static_cast<float>(argb >> 24) * k;
}

uint32_t PackColor(const float (&rgba)[4]) {
    return ColorByte(rgba[3]) << 24 | ColorByte(rgba[0]) << 16 | ColorByte(rgba[1]) << 8 | ColorByte(rgba[2]);
}

}  // namespace GUI
