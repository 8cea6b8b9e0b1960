/*
 * Maps script class names to creator functions and builds widgets by class name. The single
 * factory is built on first use, and its constructor registers the built-in classes. NewWidget
 * looks up the class and calls its creator with the widget's name. An unknown class is logged and
 * yields nullptr.
 */
#include "gui_widget_factory.h"

#include "gui_editbox.h"
#include "gui_memo.h"
#include "gui_menu.h"
#include "gui_shape.h"
#include "gui_spinner.h"
#include "gui_static_anim.h"
#include "gui_widget.h"
#include "gui_button.h"
#include "gui_checkbox.h"
#include "gui_listbox.h"
#include "gui_scrollbar.h"
#include "gui_slider.h"
#include "gui_static_image.h"
#include "gui_static_text.h"
#include "gui_window.h"
#include "util/a_log.h"

namespace GUI {

// A function-local static is built on the first call, and that first construction is thread-safe.
WidgetFactory& WidgetFactory::GetInstance() {
    static WidgetFactory factory;
    return factory;
}

WidgetFactory::WidgetFactory() {
    // The widget classes, in the order of the layout scripts' documentation. Classes without a
    // creator here are reported as unregistered when a script names them.
    Register("widget", &Create<Widget>);
    Register("window", &Create<Window>);
    Register("statictext", &Create<StaticText>);
    Register("staticimage", &Create<StaticImage>);
    Register("imagebutton", &Create<ImageButton>);
    Register("stylebutton", &Create<StyleButton>);
    Register("checkbox", &Create<Checkbox>);
    Register("radiobutton", &Create<RadioButton>);
    Register("optionbutton", &Create<OptionButton>);
    Register("slider", &Create<Slider>);
    Register("scrollbar", &Create<Scrollbar>);
    Register("listbox", &Create<Listbox>);
    Register("editbox", &Create<Editbox>);
    Register("memo", &Create<Memo>);
    Register("mainmenu", &Create<MainMenu>);
    Register("popupmenu", &Create<PopupMenu>);
    Register("menuitem", &Create<MenuItem>);
    Register("tooltip", &Create<Tooltip>);
    Register("staticanim", &Create<StaticAnim>);
    Register("shape", &Create<Shape>);
    Register("spinner", &Create<Spinner>);
}

WidgetFactory::~WidgetFactory() = default;

bool WidgetFactory::Register(std::string_view className, Creator creator) {
    // A null creator or an already-taken name is refused with false, so the first registration of
    // a name wins.
    if (creator == nullptr || m_creators.count(className) != 0) return false;
    m_creators.emplace(std::string(className), creator);
    return true;
}

Widget* WidgetFactory::NewWidget(std::string_view className, std::string_view widgetName) const {
    auto it = m_creators.find(className);
    if (it == m_creators.end()) {
        // Copies are made because a string_view need not end in a null character, and %s reads up
        // to one.
        const std::string name(widgetName), cls(className);
        log_printf("WidgetFactory::NewWidget - cannot create widget '%s' of unregistered class '%s'", name.c_str(),
                   cls.c_str());
        return nullptr;
    }
    // For example, NewWidget("checkbox", "ok") calls the creator registered under "checkbox",
    // passing "ok".
    Widget* widget = it->second(widgetName);
    log_printf("Created new %s '%s'", widget->GetTypeName(), widget->GetName().c_str());
    return widget;
}

}  // namespace GUI
