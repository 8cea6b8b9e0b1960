/*
 * Helps composite widgets find and release their named parts by walking the owner's tree of
 * children.
 */
#include "gui_part_link.h"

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
    // Example: owner "Bar" with suffix ".Thumb" looks for a descendant named "Bar.Thumb".
    std::string name = owner->GetName();
    name.append(suffix);
    return owner->FindChild(name, true);
}

}  // namespace GUI
