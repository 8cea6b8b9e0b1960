#pragma once

#include <string>
#include <vector>

#include "gui_button.h"

namespace GUI {

// An image button whose image is a box beside the text and whose tick is the child
// "<name>_auto_check", shown while checked (script class "checkbox"). A left click toggles it; so
// does the second press of a double click. The tick never takes a click itself: the hit test passes
// over it to the check box.
class Checkbox : public ImageButton {
public:
    explicit Checkbox(std::string_view name);
    ~Checkbox() override;

    void EndFillProperties() override;
    const char* GetTypeName() const override { return "Checkbox"; }
    bool IsKindOf(std::string_view className) const override {
        return className == "Checkbox" || className == "ImageButton" || className == "ButtonBase";
    }
    void Initialize() override;
    void Draw() override;
    void OnClick(MouseEventArgs& args) override;
    void OnDoubleClick(MouseEventArgs& args) override;
    // Shows or hides the tick in any case; a change fires OnCheckChanged.
    virtual void SetChecked(bool checked);
    virtual void OnCheckChanged(WidgetEventArgs& args);

    bool IsChecked() const { return m_checked; }
    bool IsRightAligned() const { return m_rightAlign; }
    void SetRightAligned(bool value) { m_rightAlign = value; }
    Widget* GetCheckWidget() const { return m_check; }

protected:
    void SetCheckedFlag(bool checked) { m_checked = checked; }

private:
    Widget* m_check = nullptr;
    bool m_checked = false;
    bool m_rightAlign = false;
    PropertyValue m_pChecked, m_pRightAlign;
};

// A check box in a numbered group among its siblings: checking one unchecks the others of the
// group (group 0 is no group). Its changes fire no "CheckChanged"; listeners use "Click".
class RadioButton : public Checkbox {
public:
    explicit RadioButton(std::string_view name);
    ~RadioButton() override;

    void EndFillProperties() override;
    const char* GetTypeName() const override { return "RadioButton"; }
    bool IsKindOf(std::string_view className) const override {
        return className == "RadioButton" || Checkbox::IsKindOf(className);
    }
    void OnClick(MouseEventArgs& args) override;
    void OnDoubleClick(MouseEventArgs& args) override;
    void OnCheckChanged(WidgetEventArgs& args) override;

    int32_t GetGroupID() const { return m_groupID; }
    void SetGroupID(int32_t id) { m_groupID = id; }

private:
    int32_t m_groupID = 0;
    PropertyValue m_pGroupID;
};

// A text button that steps through a list of option texts on each click and shows the selected one
// at its right edge (script class "optionbutton").
class OptionButton : public ButtonBase {
public:
    explicit OptionButton(std::string_view name);
    ~OptionButton() override;

    const char* GetTypeName() const override { return "OptionButton"; }
    bool IsKindOf(std::string_view className) const override {
        return className == "OptionButton" || className == "ButtonBase";
    }
    void Draw() override;
    // Left button: the next option (after the last the first); right button: the previous one.
    void OnClick(MouseEventArgs& args) override;
    virtual void OnOptionChanged(WidgetEventArgs& args);

    // Replaces the options; the selection is kept inside the new list.
    void SetOptions(std::vector<std::u16string> options);
    void AddOption(const std::u16string& option);
    // Drops the options; nothing is selected.
    void ClearOptions();
    const std::vector<std::u16string>& GetOptions() const { return m_options; }
    // Held inside the list: below 0 gives -1 (none), past the end the last option. Fires nothing.
    void SetSelectedIndex(int32_t index);
    int32_t GetSelectedIndex() const { return m_selected; }

private:
    int32_t m_selected = -1;
    std::vector<std::u16string> m_options;
};

}  // namespace GUI
