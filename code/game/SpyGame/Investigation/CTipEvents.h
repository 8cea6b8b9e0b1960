#pragma once

#include <cstdint>

#include "util/a_save_load.h"

class CInGameInterface;
class CRoomBase;
class CPersonagesManager;

// What the tip events read of the investigation they belong to.
class CTipEventsSource {
public:
    virtual ~CTipEventsSource() = default;
    // The room being played, or null.
    virtual CRoomBase* GetTipRoom() = 0;
    // The personages of the investigation, or null.
    virtual CPersonagesManager* GetTipPersonages() = 0;
};

// Decides once per playing frame whether the situation calls for one of the named tips or for the
// personages help, and asks for it; the tip manager decides whether a tip is actually shown.
// Saved as "<TipEvents>": one byte, whether the personages help was shown.
class CTipEvents : public SaveLoadEntity {
public:
    static constexpr const char* kHelpPersonage = "Quenna";
    static constexpr const char* kInventoryRoom = "Hestry-Vane";

    CTipEvents();
    ~CTipEvents() override = default;

    void Init(CInGameInterface* interface, CTipEventsSource* source);
    void Reset() { m_helpShown = false; }
    // True when it showed something this frame.
    bool Update(float seconds);

    bool IsEnabled() const { return m_enabled; }
    bool WasHelpShown() const { return m_helpShown; }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void SaveChildren(SaveLoadSystem&) override {}
    void LoadChildren(SaveLoadSystem&) override {}

private:
    bool ask(const char* tip);

    bool m_enabled = false;
    CInGameInterface* m_interface = nullptr;
    CTipEventsSource* m_source = nullptr;
    bool m_helpShown = false;
};
