#pragma once

#include <cstdint>
#include <string_view>

namespace GUI {

class SubscriberInterface;
class Widget;

// Whether part is owner or lies below it. Only addresses are compared, so a part that was deleted
// meanwhile is never touched.
bool HoldsPart(const Widget* owner, const Widget* part);
// Takes the subscriber off the part's event when the part still lies below the owner; composite
// widgets call it from their destructors for the parts they subscribed to.
void UnsubscribePart(const Widget* owner, Widget* part, std::string_view event, SubscriberInterface* subscriber);
// The descendant named the owner's name followed by the suffix (recursive search), or null.
Widget* FindPart(const Widget* owner, std::string_view suffix);

}  // namespace GUI
