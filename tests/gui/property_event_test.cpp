#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui_event_set.h"
#include "gui_property_set.h"
#include "gui_widget.h"
#include "util/a_log.h"

using namespace GUI;

namespace {

struct LogCapture {
    LogCapture() { log_setCapture(&text); }
    ~LogCapture() { log_setCapture(nullptr); }
    std::string text;
};

PropertyValue value(const char* text) {
    PropertyValue v;
    v.value = text;
    return v;
}

std::string rect(const aRect& r) {
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(static_cast<int16_t>(r.width)) +
           " " + std::to_string(static_cast<int16_t>(r.height));
}

}  // namespace

TEST(PropertyValueTest, ReadersAndHotkeys) {
    struct IntCase {
        const char* text;
        int32_t asInt;
        bool asBool;
    };
    const IntCase ints[] = {
        {"010", 8, true},         // a leading 0 reads as octal
        {"0x10", 16, true},       {"-5", -5, true},     {"  +7px", 7, true},
        {"1", 1, true},           {"0", 0, false},      {"true", 0, true},  // a word is no number
        {"", 0, false},           {"99999999999", 2147483647, true},     {"-99999999999", -2147483647 - 1, true},
        {"08", 0, false},         // octal stops at the 8
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(value(c.text).AsInt(), c.asInt);
        EXPECT_EQ(value(c.text).AsBool(), c.asBool);
    }

    struct RectCase {
        const char* text;
        const char* rect;
    };
    const RectCase rects[] = {
        {"10 20", "10 20 0 0"},
        {"1 2 3 4 5", "1 2 3 4"},
        {"0x10 -3 010 7", "16 -3 8 7"},
        {"70000 -70000 40000 1", "32767 -32768 32767 1"},  // out of range: held at the 16-bit limits
        {"5,6", "5 0 0 0"},
        {"", "0 0 0 0"},
    };
    for (const RectCase& c : rects) {
        SCOPED_TRACE(c.text);
        aRect r;
        r.Set(9, 9, 9, 9);
        value(c.text).AsRect(r);
        EXPECT_EQ(rect(r), c.rect);
    }

    aVector2 p{3.0f, 4.0f};
    value("1.5").AsPoint(p);  // the second value stays
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    EXPECT_FLOAT_EQ(p.y, 4.0f);
    value("-2 1e2").AsPoint(p);
    EXPECT_FLOAT_EQ(p.x, -2.0f);
    EXPECT_FLOAT_EQ(p.y, 100.0f);
    value("x").AsPoint(p);
    EXPECT_FLOAT_EQ(p.x, -2.0f);

    EXPECT_FLOAT_EQ(value(" 0.25").AsFloat(), 0.25f);
    EXPECT_FLOAT_EQ(value("abc").AsFloat(), 0.0f);
    EXPECT_TRUE(std::isinf(value("1e999").AsFloat()));
    EXPECT_FLOAT_EQ(value("1e-999").AsFloat(), 0.0f);

    EXPECT_EQ(value("ff808080").AsColor(), 0xff808080u);
    EXPECT_EQ(value("0xFF").AsColor(), 0xffu);
    EXPECT_EQ(value("123456789ab").AsColor(), 0xffffffffu);  // beyond 32 bits: held
    EXPECT_EQ(value("zz").AsColor(), 0u);
    uint32_t c4[4] = {7, 7, 7, 7};
    value("ff000000 1 ab").AsColor4(c4);
    EXPECT_EQ(c4[0], 0xff000000u);
    EXPECT_EQ(c4[1], 1u);
    EXPECT_EQ(c4[2], 0xabu);
    EXPECT_EQ(c4[3], 0u);

    struct HotkeyCase {
        const char* text;
        int32_t key, modifiers;
    };
    const HotkeyCase hotkeys[] = {
        {"ctrl|s", 31, 2},
        {"Shift|Alt|F1", 59, 5},
        {"sh|x", 45, 1},
        {"ctrl|", 0, 2},          // no key: no hotkey
        {"ctrl | a", 30, 3},      // the empty token between the blank and the bar means shift
        {"ctrl|nokey", 0, 2},     // an unknown key name gives no hotkey
        {"esc", 1, 0},
        {"\\", 43, 0},
        {"a|NumEnter", 156, 4},   // "a" is a prefix of alt
        {"x|q", 16, 0},           // a token that is a prefix of no word adds nothing
        {"  \t ", 0, 0},
    };
    for (const HotkeyCase& c : hotkeys) {
        SCOPED_TRACE(c.text);
        int32_t key = -1, mods = -1;
        ParseHotkey(c.text, key, mods);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(mods, c.modifiers);
    }
}

TEST(PropertySetTest, NamesMatchWithoutCaseAndTheFirstSlotStays) {
    LogCapture log;
    PropertySet set;
    PropertyValue first, second;
    set.AddProperty("AreaRect", &first);
    set.AddProperty("arearect", &second);
    EXPECT_NE(log.text.find("PropertySet::AddProperty - property 'arearect' already exists"), std::string::npos);
    set.AddProperty("Other", nullptr);  // ignored
    set.Set("AREARECT", "1 2 3 4");
    EXPECT_EQ(first.value, "1 2 3 4");
    EXPECT_TRUE(first.set);
    EXPECT_TRUE(second.value.empty());
    EXPECT_EQ(set.Get("areaRect"), "1 2 3 4");

    set.Set("Missing", "x");
    EXPECT_EQ(set.Get("Other"), "");
    EXPECT_NE(log.text.find("PropertySet::Set - property 'Missing' not found"), std::string::npos);
    EXPECT_NE(log.text.find("PropertySet::Get - property 'Other' not found"), std::string::npos);

    set.BeginFillProperties();
    EXPECT_FALSE(first.set);
    EXPECT_EQ(first.value, "1 2 3 4");
}

// A bool property takes the words true and false (any case) and numbers as before; any other text
// is refused with one line naming where it came from, the property and the text, and the
// property keeps its value.
TEST(PropertySetTest, BoolPropertiesReadWordsAndNumbersAndRefuseOtherText) {
    struct Case {
        const char* text;
        bool before;  // the property's value before the text
        bool after;
        bool refused;
    };
    const Case cases[] = {
        {"true", false, true, false},   {"TRUE", false, true, false},  {" True ", false, true, false},
        {"false", true, false, false},  {"False", true, false, false}, {"1", false, true, false},
        {"0", true, false, false},      {"2", false, true, false},     {"yes", false, false, true},
        {"no", true, true, true},       {"truth", true, true, true},   {"", true, true, true},
        {"on", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        LogCapture log;
        Widget w("frame");
        w.SetStatic(c.before);
        w.BeginFillProperties();
        EXPECT_EQ(w.Set("Static", c.text, "GUI script 'menu.agui', widget 'frame'"), !c.refused);
        w.EndFillProperties();
        EXPECT_EQ(w.IsStatic(), c.after);
        EXPECT_EQ(PropertyValue{c.text}.IsBool(), !c.refused);
        EXPECT_EQ(PropertyValue{c.text}.AsBool(), c.refused ? false : c.after);
        const std::string line = std::string("GUI script 'menu.agui', widget 'frame': property 'Static' = '") + c.text +
                                 "' is no bool (true, false, 1 or 0): it keeps its value";
        if (c.refused) {
            EXPECT_NE(log.text.find(line), std::string::npos) << log.text;
            EXPECT_EQ(std::count(log.text.begin(), log.text.end(), '\n'), 1) << log.text;
        } else {
            EXPECT_TRUE(log.text.empty()) << log.text;
        }
    }
    // Text properties take any text, the word a bool refuses among it; without a source the line
    // names the set.
    LogCapture log;
    Widget w("w");
    EXPECT_TRUE(w.Set("Cursor", "yes"));
    EXPECT_FALSE(w.Set("Visible", "shown"));
    EXPECT_NE(log.text.find("PropertySet::Set - property 'Visible' = 'shown' is no bool"), std::string::npos);
}

TEST(PropertySetTest, EndFillConvertsOnlyWhatWasStoredSinceBegin) {
    Widget w("w");
    w.Set("AreaRect", "5 6 70 80");
    w.Set("Tag", "3");
    w.EndFillProperties();
    EXPECT_EQ(rect(w.GetAreaRect()), "5 6 70 80");
    w.SetPosition(1, 1);
    w.SetTag(9);
    w.BeginFillProperties();
    w.EndFillProperties();  // the old texts stay but are not converted again
    EXPECT_EQ(w.GetX(), 1);
    EXPECT_EQ(w.GetTag(), 9);
    w.Set("tag", "4");
    w.EndFillProperties();
    EXPECT_EQ(w.GetTag(), 4);
    EXPECT_EQ(w.GetX(), 1);
}

namespace {

// A subscriber that writes its name and can run an action while it is called.
struct Probe : SubscriberInterface {
    Probe(std::vector<std::string>& calls, std::string name, bool result = false)
        : calls(calls), name(std::move(name)), result(result) {}
    bool invoke(const EventArgs&) override {
        calls.push_back(name);
        if (action) action();
        return result;
    }
    std::vector<std::string>& calls;
    std::string name;
    bool result;
    std::function<void()> action;
};

struct Owner {
    int hits = 0;
    bool onClick(const EventArgs&) {
        ++hits;
        return true;
    }
};

// A second base in front, so that the member pointer must adjust the object address.
struct Base2 {
    virtual ~Base2() = default;
    int pad = 0;
};
struct Multi : Base2, Owner {};

}  // namespace

TEST(EventSetTest, SubscribersRunInSubscriptionOrderAndAllOfThemRun) {
    LogCapture log;
    EventSet set;
    set.AddEvent("Click");
    set.AddEvent("click");
    EXPECT_NE(log.text.find("EventSet::AddEvent - event click already exists"), std::string::npos);

    std::vector<std::string> calls;
    // Created in an order whose addresses are unrelated to the subscription order.
    std::vector<std::unique_ptr<Probe>> probes;
    for (const char* n : {"c", "a", "d", "b"}) probes.push_back(std::make_unique<Probe>(calls, n, std::string(n) == "a"));
    for (int i : {2, 0, 3, 1}) set.SubscribeEvent("CLICK", probes[i].get());
    EXPECT_EQ(set.SubscribeEvent("click", probes[0].get())->subscriber, probes[0].get());  // once per subscriber
    EXPECT_EQ(set.GetEvent("Click")->GetSubscriberCount(), 4u);

    EventArgs args;
    set.LaunchEvent("cLiCk", args);
    EXPECT_EQ(calls, (std::vector<std::string>{"d", "c", "b", "a"}));
    EXPECT_TRUE(args.handled);  // "a" returned true; everyone still ran

    Multi multi;
    _memberBinder<Owner> binder(&multi, &Owner::onClick);
    set.SubscribeEvent("Click", &binder);
    EventArgs again;
    set.LaunchEvent("Click", again);
    EXPECT_EQ(multi.hits, 1);
}

TEST(EventSetTest, UnknownNamesAndUnsubscribing) {
    LogCapture log;
    EventSet set;
    set.AddEvent("Show");
    std::vector<std::string> calls;
    Probe probe(calls, "p");

    EventConnection* none = set.SubscribeEvent("Nope", &probe);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->event, nullptr);
    ASSERT_NE(none->subscriber, nullptr);
    EXPECT_NE(none->subscriber, &probe);
    EXPECT_FALSE(none->subscriber->invoke(EventArgs{}));
    EXPECT_NE(log.text.find("EventSet::SubscribeEvent - event Nope not found"), std::string::npos);
    delete none->subscriber;  // the caller owns both
    delete none;

    EventArgs args;
    args.handled = true;
    set.LaunchEvent("Nope", args);
    EXPECT_TRUE(args.handled);
    EXPECT_NE(log.text.find("EventSet::LaunchEvent - event 'Nope' not found"), std::string::npos);

    EventConnection* c = set.SubscribeEvent("Show", &probe);
    Event* event = c->event;
    event->Unsubscribe(c->subscriber);
    event->Unsubscribe(&probe);  // a second time does nothing
    EventArgs show;
    set.LaunchEvent("Show", show);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(show.handled);
}

TEST(EventSetTest, HandlersMayUnsubscribeAndSubscribeDuringAFire) {
    EventSet set;
    set.AddEvent("Click");
    Event* event = set.GetEvent("Click");
    std::vector<std::string> calls;
    Probe first(calls, "first"), second(calls, "second"), third(calls, "third"), late(calls, "late");
    set.SubscribeEvent("Click", &first);
    set.SubscribeEvent("Click", &second);
    set.SubscribeEvent("Click", &third);
    // The first removes itself and the second, and subscribes a newcomer.
    first.action = [&] {
        event->Unsubscribe(&first);
        event->Unsubscribe(&second);
        event->Subscribe(&late);
    };
    EventArgs a;
    event->Fire(a);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    calls.clear();
    EventArgs b;
    event->Fire(b);
    EXPECT_EQ(calls, (std::vector<std::string>{"third", "late"}));
}

TEST(EventSetTest, AHandlerMayDestroyTheWidgetThatFires) {
    auto* w = new Widget("doomed");
    std::vector<std::string> calls;
    Probe killer(calls, "killer"), after(calls, "after");
    killer.action = [&] { delete w; };
    w->SubscribeEvent("Click", &killer);
    w->SubscribeEvent("Click", &after);
    MouseEventArgs args(w);
    w->LaunchEvent("Click", args);
    EXPECT_EQ(calls, (std::vector<std::string>{"killer"}));
}

// A widget takes clicks for someone while anything is subscribed to a press or a click of the
// mouse on it; asking makes no event.
TEST(EventSetTest, AWidgetKnowsWhetherItsClicksAreSubscribed) {
    std::vector<std::string> calls;
    Probe probe(calls, "p");
    for (const char* event : {"MouseDown", "MouseUp", "Click", "DoubleClick", "TripleClick", "click"}) {
        SCOPED_TRACE(event);
        Widget w("w");
        EXPECT_FALSE(w.HasClickSubscribers());
        EXPECT_EQ(w.GetSubscriberCount(event), 0u);
        w.SubscribeEvent(event, &probe);
        EXPECT_TRUE(w.HasClickSubscribers());
        EXPECT_EQ(w.GetSubscriberCount(event), 1u);
        w.GetEvent(event)->Unsubscribe(&probe);
        EXPECT_FALSE(w.HasClickSubscribers());
    }
    Widget w("w");
    for (const char* event : {"MouseEnter", "MouseMove", "BeginRender", "Show"}) w.SubscribeEvent(event, &probe);
    EXPECT_FALSE(w.HasClickSubscribers());
    EXPECT_EQ(w.GetSubscriberCount("Nope"), 0u);
}
