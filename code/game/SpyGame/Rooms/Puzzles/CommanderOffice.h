#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "geom/a_curve.h"
#include "gfx/a_curves_editor.h"
#include "sound/a_sound.h"

class aOptionsFile;
class cRoomValues;

// The commander's office: paper bits ("PAPER_BIT_0" to "PAPER_BIT_99", gaps allowed) fly around the
// room along the trajectory files "Curves/trajectory_<n>.data" of the room's data folder, spinning,
// and cannot be clicked. "ELECTRO_CONTROL" opens an electric panel of switches ("CLOSE_ECONTROL"
// closes it); each switch powers a device (an item and a looping sound) and flips the switches wired
// to it. When every switch is on the power fails: the devices vanish and fall silent, and on the next
// frame the panel closes, "ON_FUN_STOP" shows, the panel's solve button goes and every paper glides
// in a straight line to a free resting spot (where the paper bits stand in the item file), nearest in
// its direction of travel (the nearest free spot at all when that direction has none). Landed papers
// are ordinary items with their shadows, and the hints are rebuilt. Solve cuts the power the same
// way; a Solve once the power is off runs the base room's.
//
// For the authors the room carries the curve editor: SetEditing(true) (no player-reachable way) runs
// only the editor, draws it over the room, and its exit command restarts the papers, its save
// command writes the curves back.
//
// Settings ("room_ext.ini"): [ElectroPanel] SwithersCount, CloseEControlItem; [DevicesControl] and
// [DevicesSound] SW_<n> = the device's item and sound; [ElectroLogic] SW_<n> = the switches flipped
// with it (names separated by commas or blanks; a name that is no switch is logged and dropped).
// A missing section is said once and the board plays on without it: the switches the room's items
// have, closed by "CLOSE_ECONTROL", no devices, each switch flipping only itself.
//
// Block after the base record: phase (uint32); the panel's block (open byte, solved byte, then for
// every switch in name order its on byte and its device sound's state record); the paper count
// (uint32) and per paper: state (uint32), the flying path's byte count and curve block, the landing
// path's byte count and curve block, the item reference, boost, speed, spin, offset x and y (floats),
// vertical and horizontal direction (int32).
class CCommanderOffice : public CRoomBase {
public:
    // The room's phases.
    static constexpr int32_t PHASE_FLYING = 0;
    static constexpr int32_t PHASE_LANDING = 1;
    static constexpr int32_t PHASE_LANDED = 2;

    // One paper bit moved along a path.
    class CFlyPaper {
    public:
        static constexpr int32_t STATE_RESTING = 0;
        static constexpr int32_t STATE_FLYING = 1;
        static constexpr int32_t STATE_GLIDING = 2;
        static constexpr int32_t DIR_NONE = 0;
        static constexpr int32_t DIR_LEFT = 1;
        static constexpr int32_t DIR_RIGHT = 2;
        static constexpr int32_t DIR_DOWN = 3;
        static constexpr int32_t DIR_UP = 4;
        static constexpr float kBaseSpeed = 100.0f;
        static constexpr float kTopSpeed = 200.0f;
        static constexpr float kStartBoost = 12.0f;
        static constexpr float kLeastSpin = 2.0f;
        static constexpr float kFullTurn = 6.2831855f;

        // The paper starts resting, its paths shifted by `offset` (the shift the copied curve
        // carries).
        CFlyPaper(CCommanderOffice* room, CSpyItem* item, const aCurve& curve, aVector2 offset = {0.0f, 0.0f});

        // Flying from a random point of its path, at the room's place, its item disabled and
        // without its shadow.
        void Reset();
        void Update(float dt);
        // The item to the followed path's point; the directions of the step.
        void UpdateItemPose();
        // Both paths shifted to `offset` (from the shift applied before).
        void SetOffset(const aVector2& offset);
        // A free target taken from `targets` (used ones are removed): in the direction of travel,
        // then the other way, then the nearest; the paper then glides there.
        void AssignLandingTarget(std::vector<aVector2>& targets);
        void Save(aPayloadWriter& out) const;
        // The block read and checked; the paper changes only when it is whole and sound (its item
        // one of the room's paper bits).
        bool Load(aPayloadReader& in);

        int32_t GetState() const { return m_state; }
        CSpyItem* GetItem() const { return m_item; }
        aCurve& GetFlyingPath() { return m_flying; }
        aCurve& GetLandingPath() { return m_landing; }
        float GetBoost() const { return m_boost; }
        float GetSpeed() const { return m_speed; }
        float GetSpin() const { return m_spin; }
        aVector2 GetOffset() const { return {m_offsetX, m_offsetY}; }
        int32_t GetVerticalDirection() const { return m_vertical; }
        int32_t GetHorizontalDirection() const { return m_horizontal; }
        void SetMotion(float boost, float speed, float spin) {
            m_boost = boost;
            m_speed = speed;
            m_spin = spin;
        }
        void SetHorizontalDirection(int32_t direction) { m_horizontal = direction; }

    private:
        aCurve& Followed() { return m_state == STATE_GLIDING ? m_landing : m_flying; }
        // The glide's end: the item at the target, enabled, with its shadow.
        void Land();

        CCommanderOffice* m_room = nullptr;
        int32_t m_state = STATE_RESTING;
        aCurve m_flying;
        aCurve m_landing;
        CSpyItem* m_item = nullptr;
        float m_boost = 0.0f;
        float m_speed = 0.0f;
        float m_spin = 0.0f;
        float m_offsetX = 0.0f;
        float m_offsetY = 0.0f;
        int32_t m_vertical = DIR_NONE;
        int32_t m_horizontal = DIR_NONE;
    };

    // The switch panel.
    class CElectroPanel {
    public:
        struct SSwitch {
            bool on = false;
            CSpyItem* onItem = nullptr;
            CSpyItem* offItem = nullptr;
            CSpyItem* ledItem = nullptr;
            CSpyItem* deviceItem = nullptr;
            aSound* deviceSound = nullptr;

            // Flips the switch: its items, its device and the device's looping sound (muted, not
            // stopped, while off).
            void Toggle();
        };
        // The panel's block read but not applied.
        struct SavedState {
            bool open = false;
            bool solved = false;
            std::vector<bool> on;
            std::vector<std::pair<bool, aSoundState>> sounds;  // present, state
        };

        // The switches, items, devices and wiring from the settings.
        void Load(CRoomBase& room, cRoomValues& values);
        // All off, not solved, hidden (devices and sounds as they are).
        void Reset();
        void Show(bool show);
        void OnItemClick(const CSpyItem* item);
        bool AreAllOn() const;
        void PowerOff();
        void ResumeDeviceSounds();
        void StopDeviceSounds();
        void SaveState(aPayloadWriter& out) const;
        // Reads the block of the switches Load built; false when it does not hold sound values.
        bool ReadState(aPayloadReader& in, SavedState& state) const;
        void ApplyState(const SavedState& state);

        bool IsOpen() const { return m_open; }
        bool IsSolved() const { return m_solved; }
        CSpyItem* GetCloseItem() const { return m_closeItem; }
        const std::map<std::string, SSwitch>& GetSwitches() const { return m_switches; }
        SSwitch* FindSwitch(const std::string& name);
        // Per switch (in name order) the switches flipped with it; empty without "ElectroLogic".
        const std::vector<std::pair<SSwitch*, std::vector<SSwitch*>>>& GetLinks() const { return m_links; }

    private:
        CRoomBase* m_room = nullptr;
        CSpyItem* m_closeItem = nullptr;
        bool m_open = false;
        bool m_solved = false;
        std::map<std::string, SSwitch> m_switches;
        std::vector<std::pair<SSwitch*, std::vector<SSwitch*>>> m_links;
    };

    CCommanderOffice() = default;
    ~CCommanderOffice() override = default;

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    static const char* GetClassStaticName() { return "CommanderOffice"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    void Leave() override;
    int32_t FrameMove(float dt, bool frozen) override;
    void Render() override;
    void SetPos(const aVector2& pos, const aRect* view = nullptr) override;
    void Solve() override;
    void OnClick(float dt) override;
    bool ClickFocusedItem() override;
    void StopSounds() override;

    void CreateFlyPapers();
    void RestartFlyPapers();
    void SaveTrajectories();
    // The items "PAPER_BIT_0" to "PAPER_BIT_99" that exist, in number order (after loading).
    void CollectPaperBits();
    // One frame of every paper's flight or glide.
    void UpdateFlyPapers(float dt);

    // The authors' switch: the editor runs instead of the puzzle.
    void SetEditing(bool editing) { m_editing = editing; }
    bool IsEditing() const { return m_editing; }
    aCurvesEditor& GetEditor() { return m_editor; }
    int32_t GetPhase() const { return m_phase; }
    const std::vector<CSpyItem*>& GetPaperBits() const { return m_paperBits; }
    const std::vector<std::shared_ptr<CFlyPaper>>& GetFlyPapers() const { return m_flyPapers; }
    CElectroPanel& GetPanel() { return m_panel; }
    bool IsPaperBit(const CSpyItem* item) const;
    // "Curves/trajectory_<n>.data" in the room's data folder.
    std::string TrajectoryPath(uint32_t n) const;

private:
    // The panel closed through its close item and hidden.
    void ClosePanel();
    void ShowPowerCut();
    // The frame after the power failed: the panel closed, the solve button gone, the landing begun.
    void StartLanding();

    std::vector<CSpyItem*> m_paperBits;
    bool m_editing = false;
    aCurvesEditor m_editor;
    int32_t m_phase = PHASE_FLYING;
    std::vector<std::shared_ptr<CFlyPaper>> m_flyPapers;
    CElectroPanel m_panel;
    CSpyItem* m_electroControl = nullptr;
    CSpyItem* m_closeControl = nullptr;
    CSpyItem* m_powerCut = nullptr;
};
