/*
 * Checkbox, RadioButton and OptionButton build toggled, grouped and cycling buttons on the button
 * classes. Checkbox keeps m_checked and its tick part's visibility together through SetChecked,
 * which calls OnCheckChanged only on a real change; clicks and double clicks go through it.
 * RadioButton overrides OnCheckChanged to uncheck same-group siblings instead of launching the
 * event. OptionButton keeps an index into a list of texts, moved by left and right clicks. Event
 * handlers may destroy the widget, so each path that calls out checks a WidgetGuard before
 * touching members again.
 */
#include "gui_checkbox.h"

#include "gfx/a_font.h"
#include "gui_control_names.h"
#include "gui_part_link.h"

namespace GUI {

// ---- Checkbox ----

Checkbox::Checkbox(std::string_view name) : ImageButton(name) {
    AddEvent(EventName::CheckChanged);
    AddBoolProperty(ControlProperty::Checked, &m_pChecked);
    AddBoolProperty(ControlProperty::RightAlign, &m_pRightAlign);
}

Checkbox::~Checkbox() = default;

void Checkbox::EndFillProperties() {
    ImageButton::EndFillProperties();
    // If this runs before the tick is found, SetChecked only stores the flag; Initialize then
    // shows the tick from it.
    if (m_pChecked.set) SetChecked(m_pChecked.AsBool());
    if (m_pRightAlign.set) m_rightAlign = m_pRightAlign.AsBool();
}

void Checkbox::Initialize() {
    ImageButton::Initialize();
    m_check = FindPart(this, "_auto_check");
    // Without a tick the check box still toggles and fires events, with nothing shown for the
    // checked state.
    if (m_check == nullptr) {
        log_printf("Checkbox::Initialize - Check widget for checkbox '%s' not found", GetName().c_str());
        return;
    }
    // The tick lies over the box: a click on it is a click on the check box.
    m_check->SetStatic(true);
    m_check->SetVisible(m_checked);
}

void Checkbox::SetChecked(bool checked) {
    // SetVisible may run handlers that destroy the widget; the guard tells whether members may
    // still be used.
    const WidgetGuard alive(this);
    // The tick is updated even when the value does not change, so a repeated call repairs its
    // visibility.
    if (m_check != nullptr && HoldsPart(this, m_check)) m_check->SetVisible(checked);
    if (!alive || checked == m_checked) return;
    m_checked = checked;
    WidgetEventArgs args(this);
    OnCheckChanged(args);
}

void Checkbox::OnCheckChanged(WidgetEventArgs& args) {
    LaunchEvent(EventName::CheckChanged, args);
}

void Checkbox::OnClick(MouseEventArgs& args) {
    const WidgetGuard alive(this);
    // A double click toggles again on its second press, so a double click leaves the box as it
    // was.
    if (args.button == MOUSE_LEFT) SetChecked(!m_checked);
    if (alive) ImageButton::OnClick(args);
}

void Checkbox::OnDoubleClick(MouseEventArgs& args) {
    const WidgetGuard alive(this);
    if (args.button == MOUSE_LEFT) SetChecked(!m_checked);
    if (alive) ImageButton::OnDoubleClick(args);
}

void Checkbox::Draw() {
    const aRect r = GetScreenRect();
    // The box takes the size of the normal glyph, vertically centered, at the left or right edge.
    // The text gets the rest: r.width 120 with a box 20 wide leaves 100, starting at r.x + 20 when
    // left-aligned.
    const aRect& box = GetStateRect(NORMAL);
    const int bw = box.width, bh = box.height;
    aRect boxArea;
    boxArea.Set(static_cast<int16_t>(m_rightAlign ? r.x + r.width - bw : r.x),
                static_cast<int16_t>(r.y + (r.height - bh) / 2), box.width, box.height);
    DrawImages(boxArea);
    aRect textArea;
    textArea.Set(static_cast<int16_t>(m_rightAlign ? r.x : r.x + bw), r.y,
                 static_cast<uint16_t>(r.width > bw ? r.width - bw : 0), r.height);
    DrawText(textArea);
}

// ---- RadioButton ----

RadioButton::RadioButton(std::string_view name) : Checkbox(name) {
    AddProperty(ControlProperty::GroupID, &m_pGroupID);
}

RadioButton::~RadioButton() = default;

void RadioButton::EndFillProperties() {
    // "Checked" is applied while the group is still 0: states from scripts uncheck nobody.
    Checkbox::EndFillProperties();
    // The group is read after Checked is applied, so checking from properties runs with group 0
    // and unchecks no sibling.
    if (m_pGroupID.set) m_groupID = m_pGroupID.AsInt();
}

void RadioButton::OnClick(MouseEventArgs& args) {
    const WidgetGuard alive(this);
    // Clicking a checked radio button does nothing to it; only checking is done by clicks.
    // Checkbox's handler is skipped so it does not toggle.
    if (args.button == MOUSE_LEFT && !IsChecked()) SetChecked(true);
    if (alive) ImageButton::OnClick(args);
}

void RadioButton::OnDoubleClick(MouseEventArgs& args) {
    const WidgetGuard alive(this);
    if (args.button == MOUSE_LEFT && !IsChecked()) SetChecked(true);
    if (alive) ImageButton::OnDoubleClick(args);
}

void RadioButton::OnCheckChanged(WidgetEventArgs&) {
    Widget* parent = GetParent();
    // Unchecking a sibling calls its OnCheckChanged, which stops here because it is no longer
    // checked; this prevents a chain.
    if (!IsChecked() || m_groupID == 0 || parent == nullptr) return;
    // By index: a handler may change the parent's children, or delete this button with its parent.
    const WidgetGuard alive(this);
    const std::vector<Widget*>& siblings = parent->GetChildren();
    // The guard is checked before each step, and the size is read again, because SetChecked may
    // destroy this button or change the list.
    for (std::size_t i = 0; alive && i < siblings.size(); ++i) {
        Widget* w = siblings[i];
        if (w == this || !w->IsKindOf("RadioButton")) continue;
        auto* other = static_cast<RadioButton*>(w);
        if (other->m_groupID == m_groupID && other->IsChecked()) other->SetChecked(false);
    }
}

// ---- OptionButton ----

OptionButton::OptionButton(std::string_view name) : ButtonBase(name) {
    AddEvent(EventName::OptionChanged);
}

OptionButton::~OptionButton() = default;

void OptionButton::OnOptionChanged(WidgetEventArgs& args) {
    LaunchEvent(EventName::OptionChanged, args);
}

void OptionButton::OnClick(MouseEventArgs& args) {
    const WidgetGuard alive(this);
    Widget::OnClick(args);
    if (!alive) return;
    const auto count = static_cast<int32_t>(m_options.size());
    if (count == 0) return;
    if (args.button == MOUSE_LEFT) {
        // Left wraps forward and treats no selection as before the first: with 3 options, 2
        // becomes 0 and -1 becomes 0.
        m_selected = m_selected < 0 || m_selected + 1 >= count ? 0 : m_selected + 1;
    } else if (args.button == MOUSE_RIGHT) {
        // Right wraps backward: with 3 options, 0 becomes 2 and -1 becomes 2. An index past the
        // end also goes to the last.
        m_selected = m_selected - 1 < 0 || m_selected >= count ? count - 1 : m_selected - 1;
    } else {
        return;
    }
    WidgetEventArgs changed(this);
    OnOptionChanged(changed);
}

void OptionButton::SetOptions(std::vector<std::u16string> options) {
    m_options = std::move(options);
    SetSelectedIndex(m_selected);
}

void OptionButton::AddOption(const std::u16string& option) {
    m_options.push_back(option);
}

void OptionButton::ClearOptions() {
    m_options.clear();
    m_selected = -1;
}

void OptionButton::SetSelectedIndex(int32_t index) {
    const auto count = static_cast<int32_t>(m_options.size());
    // An empty list clamps any index to -1, since count - 1 is -1.
    m_selected = index < 0 ? -1 : (index < count ? index : count - 1);
}

void OptionButton::Draw() {
    aFont* font = GetFont(false);
    if (font == nullptr) return;
    font->setSize(GetFontSize(false));
    font->setAngle(0.0f);
    const aRect r = GetScreenRect();
    const aVector2& extent = GetTextExtent();
    // The label is measured whole and always starts at the left margin; the horizontal alignment
    // is not used here.
    const aVector2 size = font->getTextSize(GetText());
    float x = static_cast<float>(r.x) + extent.x;
    float y = static_cast<float>(r.y) + extent.y;
    if (GetTextVertAlign() == 1) {
        y = static_cast<float>(r.y) + (static_cast<float>(r.height) - size.y) / 2.0f;
    } else if (GetTextVertAlign() == 2) {
        y = static_cast<float>(r.y) + static_cast<float>(r.height) - extent.y - size.y;
    }
    float pushX = 0.0f;
    // The push offset applies only while enabled. The option text gets the same horizontal shift
    // and uses the label's y.
    if (IsEnabled(false) && IsPushed()) {
        pushX = GetTextPushOffset().x;
        x += pushX;
        y += GetTextPushOffset().y;
    }
    font->setColor(GetStateTextColor());
    font->drawText(x, y, GetText(), GetDrawFlags());
    if (m_selected >= 0 && m_selected < static_cast<int32_t>(m_options.size())) {
        const std::u16string& option = m_options[static_cast<std::size_t>(m_selected)];
        // The option is right-aligned, keeping the horizontal margin from the right edge.
        const float ox = static_cast<float>(r.x) + static_cast<float>(r.width) - extent.x - font->getTextSize(option).x;
        font->drawText(ox + pushX, y, option, GetDrawFlags());
    }
}

}  // namespace GUI
