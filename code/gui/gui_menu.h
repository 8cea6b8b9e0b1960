/*
 * Declares menu, menu item and tooltip widgets that add nothing to Widget beyond answering type
 * queries. GetTypeName returns the class name. IsKindOf compares names exactly, case included, so
 * MainMenu and PopupMenu answer for themselves and for MenuBase, while MenuItem and Tooltip answer
 * only for their own name.
 */
#pragma once

#include "gui_widget.h"

namespace GUI {

// Menus and tooltips: plain containers that scripts can name, told apart by their type names.
class MenuBase : public Widget {
public:
    explicit MenuBase(std::string_view name) : Widget(name) {}
    ~MenuBase() override = default;
    const char* GetTypeName() const override { return "MenuBase"; }
    bool IsKindOf(std::string_view className) const override { return className == "MenuBase"; }
};

// A menu bar.
class MainMenu : public MenuBase {
public:
    explicit MainMenu(std::string_view name) : MenuBase(name) {}
    ~MainMenu() override = default;
    const char* GetTypeName() const override { return "MainMenu"; }
    bool IsKindOf(std::string_view className) const override {
        // The base is asked second, so "MenuBase" is true here too; no class in this header
        // matches "Widget".
        return className == "MainMenu" || MenuBase::IsKindOf(className);
    }
};

class PopupMenu : public MenuBase {
public:
    explicit PopupMenu(std::string_view name) : MenuBase(name) {}
    ~PopupMenu() override = default;
    const char* GetTypeName() const override { return "PopupMenu"; }
    bool IsKindOf(std::string_view className) const override {
        return className == "PopupMenu" || MenuBase::IsKindOf(className);
    }
};

class MenuItem : public Widget {
public:
    explicit MenuItem(std::string_view name) : Widget(name) {}
    ~MenuItem() override = default;
    const char* GetTypeName() const override { return "MenuItem"; }
    // MenuItem derives from Widget, not MenuBase, so IsKindOf("MenuBase") is false for an item.
    bool IsKindOf(std::string_view className) const override { return className == "MenuItem"; }
};

class Tooltip : public Widget {
public:
    explicit Tooltip(std::string_view name) : Widget(name) {}
    ~Tooltip() override = default;
    const char* GetTypeName() const override { return "Tooltip"; }
    bool IsKindOf(std::string_view className) const override { return className == "Tooltip"; }
};

}  // namespace GUI
