/*
 * Keeps a float value between a minimum and a maximum and shows it as decimal, hexadecimal or
 * float text in a child edit box. Initialize finds the edit box and the increment and decrement
 * buttons by the spinner's name plus a suffix, and subscribes to their events. Each button press
 * reads the edit box's current text, adds or subtracts the step and stores the result through
 * SetValue, which clamps it, rewrites the text and fires ValueChanged only when the value moved.
 * The setters guard against a handler deleting the spinner.
 */
#include "gui_spinner.h"

#include <cfloat>
#include <cmath>
#include <sstream>

#include "gui_editbox.h"
#include "gui_part_link.h"
#include "util/a_log.h"
#include "util/a_string.h"

namespace GUI {

Spinner::Spinner(std::string_view name) : Widget(name) {
    namespace P = PropertyName;
    AddProperty(P::Minimum, &m_pMinimum);
    AddProperty(P::Maximum, &m_pMaximum);
    AddProperty(P::Value, &m_pValue);
    AddProperty(P::Step, &m_pStep);
    AddProperty(P::InputMode, &m_pInputMode);
    AddEvent(EventName::MinimumValueChanged);
    AddEvent(EventName::MaximumValueChanged);
    AddEvent(EventName::ValueChanged);
    AddEvent(EventName::StepChanged);
    AddEvent(EventName::InputModeChanged);
    m_value = m_minimum;
}

Spinner::~Spinner() {
    // A part that left us may be gone already: only our own parts are touched.
    UnsubscribePart(this, m_incButton, EventName::MouseDown, &m_incBinder);
    UnsubscribePart(this, m_decButton, EventName::MouseDown, &m_decBinder);
    UnsubscribePart(this, m_editbox, EventName::TextChanged, &m_textBinder);
}

void Spinner::EndFillProperties() {
    Widget::EndFillProperties();
    if (m_pMinimum.set) SetMinimum(m_pMinimum.AsFloat());
    if (m_pMaximum.set) SetMaximum(m_pMaximum.AsFloat());
    if (m_pStep.set) SetStep(m_pStep.AsFloat());
    if (m_pInputMode.set) SetInputMode(m_pInputMode.AsInt());
    // The value is applied last, so it is clamped against the bounds and formatted in the mode
    // read just before it.
    if (m_pValue.set) SetValue(m_pValue.AsFloat());
}

void Spinner::Initialize() {
    Widget::Initialize();
    const std::string& name = GetName();
    // A part that is not found is logged and left null; ShowValue and GetValueFromText check for
    // the edit box before using it.
    Widget* edit = FindChild(name + "_auto_editbox", true);
    m_editbox = dynamic_cast<Editbox*>(edit);
    if (m_editbox != nullptr) {
        m_editbox->SubscribeEvent(EventName::TextChanged, &m_textBinder);
    } else {
        log_printf("Spinner::Initialize - Editbox for spinner '%s' not found", name.c_str());
    }
    m_incButton = FindChild(name + "_auto_incbtn", true);
    if (m_incButton != nullptr) {
        // With auto-repeat on, holding the button keeps sending MouseDown, so each repeat steps
        // the value once.
        m_incButton->SetMouseAutoRepeat(true);
        m_incButton->SubscribeEvent(EventName::MouseDown, &m_incBinder);
    } else {
        log_printf("Spinner::Initialize - Increment button for spinner '%s' not found", name.c_str());
    }
    m_decButton = FindChild(name + "_auto_decbtn", true);
    if (m_decButton != nullptr) {
        m_decButton->SetMouseAutoRepeat(true);
        m_decButton->SubscribeEvent(EventName::MouseDown, &m_decBinder);
    } else {
        log_printf("Spinner::Initialize - Decrement button for spinner '%s' not found", name.c_str());
    }
    ShowValue();
}

float Spinner::Clamp(float value) const {
    // With crossed bounds the minimum wins.
    if (value > m_maximum) value = m_maximum;
    if (value < m_minimum) value = m_minimum;
    return value;
}

void Spinner::ShowValue() {
    if (m_editbox != nullptr) m_editbox->SetText(ValueToText());
}

void Spinner::Fire(void (Spinner::*handler)(WidgetEventArgs&)) {
    WidgetEventArgs args(this);
    (this->*handler)(args);
}

void Spinner::SetValue(float value) {
    // A NaN keeps the current value, so the text is still rewritten but no event fires.
    if (std::isnan(value)) value = m_value;
    value = Clamp(value);
    const bool changed = value != m_value;
    m_value = value;
    // The edit box's "TextChanged" handlers may delete the spinner.
    const WidgetGuard alive(this);
    // The text is rewritten even when the value is unchanged, which replaces whatever the user
    // typed with the formatted value.
    ShowValue();
    if (changed && alive) Fire(&Spinner::OnValueChanged);
}

void Spinner::SetMinimum(float value) {
    if (std::isnan(value) || value == m_minimum) return;
    m_minimum = value;
    const WidgetGuard alive(this);
    Fire(&Spinner::OnMinimumValueChanged);
    // Re-clamps the current value against the new bound. Lowering the maximum to 5 with a value of
    // 8 moves the value to 5 and fires ValueChanged.
    if (alive) SetValue(m_value);
}

void Spinner::SetMaximum(float value) {
    if (std::isnan(value) || value == m_maximum) return;
    m_maximum = value;
    const WidgetGuard alive(this);
    Fire(&Spinner::OnMaximumValueChanged);
    if (alive) SetValue(m_value);
}

void Spinner::SetStep(float value) {
    if (std::isnan(value) || value == m_step) return;
    m_step = value;
    Fire(&Spinner::OnStepChanged);
}

void Spinner::SetInputMode(int32_t mode) {
    if (mode == m_inputMode) return;
    m_inputMode = mode;
    const WidgetGuard alive(this);
    Fire(&Spinner::OnInputModeChanged);
    // Redraws the text in the new format; a value of 255 shows as "FF" in MODE_HEX.
    if (alive) ShowValue();
}

float Spinner::GetValueFromText() const {
    if (m_editbox == nullptr) return 0.0f;
    // Typed text may hold any number: the readers saturate at their limits, and a float beyond
    // the float range or no number at all reads as 0.
    const std::string text = string_wideToUtf8(m_editbox->GetText());
    switch (m_inputMode) {
        case MODE_DECIMAL:
            return static_cast<float>(string_atol(text.c_str()));
        case MODE_HEX:
            return static_cast<float>(string_hexToUInt(text));
        case MODE_FLOAT: {
            const double v = string_atof(text.c_str());
            // A double beyond the float range would overflow when converted, so it reads as 0
            // instead.
            return std::isfinite(v) && std::fabs(v) <= static_cast<double>(FLT_MAX) ? static_cast<float>(v) : 0.0f;
        }
        default:
            return 0.0f;
    }
}

std::u16string Spinner::ValueToText() const {
    std::ostringstream out;
    // Truncated towards zero, held within 64 bits.
    const double v = m_value;
    // The limits keep the cast to int64 from overflowing. Decimal shows -3.7 as -3, and hex shows
    // only the low 32 bits, so -1 shows as FFFFFFFF.
    const int64_t whole = v >= 9.2e18 ? INT64_MAX : v <= -9.2e18 ? INT64_MIN : static_cast<int64_t>(v);
    switch (m_inputMode) {
        case MODE_DECIMAL:
            out << whole;
            break;
        case MODE_HEX:
            out << std::uppercase << std::hex << static_cast<uint32_t>(whole);
            break;
        case MODE_FLOAT:
            out << m_value;
            break;
        default:
            // An unknown mode shows empty text.
            return {};
    }
    return string_utf8ToWide(out.str());
}

bool Spinner::OnIncrement(const EventArgs&) {
    // The step is added to the typed text, not to the stored value, and SetValue then clamps the
    // sum: text "7", a step of 1 and a maximum of 7 give 7.
    SetValue(GetValueFromText() + m_step);
    return true;
}

bool Spinner::OnDecrement(const EventArgs&) {
    SetValue(GetValueFromText() - m_step);
    return true;
}

bool Spinner::OnEditboxTextChanged(const EventArgs&) {
    // Typing changes nothing here; the text is read only when a button steps the value.
    return true;
}

// Each of these hooks launches the event of the same name that the constructor registered.
void Spinner::OnMinimumValueChanged(WidgetEventArgs& args) {
    LaunchEvent(EventName::MinimumValueChanged, args);
}
void Spinner::OnMaximumValueChanged(WidgetEventArgs& args) {
    LaunchEvent(EventName::MaximumValueChanged, args);
}
void Spinner::OnValueChanged(WidgetEventArgs& args) {
    LaunchEvent(EventName::ValueChanged, args);
}
void Spinner::OnStepChanged(WidgetEventArgs& args) {
    LaunchEvent(EventName::StepChanged, args);
}
void Spinner::OnInputModeChanged(WidgetEventArgs& args) {
    LaunchEvent(EventName::InputModeChanged, args);
}

}  // namespace GUI
