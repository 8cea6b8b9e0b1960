#pragma once

#include <map>
#include <string>
#include <string_view>

#include "util/a_string_less.h"

namespace GUI {

class Widget;

// Makes widgets by the class name of a script section (case ignored).
class WidgetFactory {
public:
    using Creator = Widget* (*)(std::string_view name);

    static WidgetFactory& GetInstance();

    virtual ~WidgetFactory();
    WidgetFactory(const WidgetFactory&) = delete;
    WidgetFactory& operator=(const WidgetFactory&) = delete;

    // Enters the creator unless the class name is present already (then false, silently).
    bool Register(std::string_view className, Creator creator);
    bool IsRegistered(std::string_view className) const { return m_creators.count(className) != 0; }
    // A new widget that the caller owns, not attached anywhere; null (logged) for an unknown class.
    Widget* NewWidget(std::string_view className, std::string_view widgetName) const;

    template <class T>
    static Widget* Create(std::string_view name) {
        return new T(name);
    }

private:
    WidgetFactory();

    std::map<std::string, Creator, aCaselessLess> m_creators;
};

}  // namespace GUI
