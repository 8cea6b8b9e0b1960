#pragma once

#include <string>

#include "gui_edit_names.h"
#include "gui_widget.h"

namespace GUI {

class Editbox;

// A numeric field of three parts declared in the script: an edit box ("_auto_editbox") showing the
// value, and an increment and a decrement button ("_auto_incbtn", "_auto_decbtn") that step it and
// repeat while held. The value lies between the minimum and the maximum (the minimum wins when they
// cross) and is shown as a decimal integer, a hexadecimal integer or a float (input modes 0, 1, 2).
// Steps start from the edit box's text, so what the user typed is stepped from.
class Spinner : public Widget {
public:
    enum : int32_t { MODE_DECIMAL = 0, MODE_HEX = 1, MODE_FLOAT = 2 };

    explicit Spinner(std::string_view name);
    ~Spinner() override;

    void EndFillProperties() override;
    const char* GetTypeName() const override { return "Spinner"; }
    bool IsKindOf(std::string_view className) const override { return className == "Spinner"; }
    void Initialize() override;

    virtual float GetValueFromText() const;
    virtual std::u16string ValueToText() const;
    virtual bool OnIncrement(const EventArgs& args);
    virtual bool OnDecrement(const EventArgs& args);
    virtual bool OnEditboxTextChanged(const EventArgs& args);
    virtual void OnMinimumValueChanged(WidgetEventArgs& args);
    virtual void OnMaximumValueChanged(WidgetEventArgs& args);
    virtual void OnValueChanged(WidgetEventArgs& args);
    virtual void OnStepChanged(WidgetEventArgs& args);
    virtual void OnInputModeChanged(WidgetEventArgs& args);

    // Clamped first; "ValueChanged" only when the clamped value differs; the edit box always shows
    // the value afterwards.
    void SetValue(float value);
    void SetMinimum(float value);
    void SetMaximum(float value);
    void SetStep(float value);
    void SetInputMode(int32_t mode);

    float GetValue() const { return m_value; }
    float GetMinimum() const { return m_minimum; }
    float GetMaximum() const { return m_maximum; }
    float GetStep() const { return m_step; }
    int32_t GetInputMode() const { return m_inputMode; }
    Editbox* GetEditbox() const { return m_editbox; }
    Widget* GetIncrementButton() const { return m_incButton; }
    Widget* GetDecrementButton() const { return m_decButton; }

private:
    float Clamp(float value) const;
    void ShowValue();
    void Fire(void (Spinner::*handler)(WidgetEventArgs&));

    Widget* m_incButton = nullptr;
    Widget* m_decButton = nullptr;
    Editbox* m_editbox = nullptr;
    float m_minimum = 0.0f;
    float m_maximum = 100.0f;
    float m_value = 0.0f;  // the minimum until set
    float m_step = 1.0f;
    int32_t m_inputMode = MODE_DECIMAL;
    PropertyValue m_pMinimum, m_pMaximum, m_pValue, m_pStep, m_pInputMode;

    _memberBinder<Spinner> m_incBinder{this, &Spinner::OnIncrement};
    _memberBinder<Spinner> m_decBinder{this, &Spinner::OnDecrement};
    _memberBinder<Spinner> m_textBinder{this, &Spinner::OnEditboxTextChanged};
};

}  // namespace GUI
