#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geom/a_curve.h"

class aOptionsFile;

namespace UC {

// What a block's (and its trajectory's) update reports.
enum : int32_t {
    UPDATE_RUNNING = 1,
    UPDATE_NEXT = 2,        // the next block may start
    UPDATE_FINISHED = 4,
    UPDATE_DONE_NEXT = 6,   // finished, and the next block may start
    UPDATE_IDLE = 8,        // not running
    UPDATE_DELAY_END = 16,  // the block's start delay has just ended
};

// The colour with its alpha multiplied by factor (truncated), RGB kept.
uint32_t ScaleAlpha(uint32_t argb, float factor);

// Moves a credits block: its anchor point each frame, a fade of its elements' colours, and the
// moments at which the next block may start and this one is finished.
class TrajectoryBase {
public:
    TrajectoryBase() = default;
    virtual ~TrajectoryBase() = default;

    virtual std::unique_ptr<TrajectoryBase> Clone() const = 0;
    // Reads the class's keys from the script's current section.
    virtual void Load(const aOptionsFile& script) = 0;
    // Keys it does not know are ignored.
    virtual void SetParam(const std::string& key, const std::string& value) = 0;
    virtual void Start() = 0;
    virtual void GetPosition(float& x, float& y) const = 0;
    virtual int32_t Update(float dt) = 0;
    virtual void SelectElement(int32_t /*index*/) {}
    virtual void SetSize(float width, float height) {
        m_width = width;
        m_height = height;
    }
    virtual float TransformAngle(float angle) const { return angle; }
    virtual uint32_t TransformColour(uint32_t argb) const { return argb; }
    virtual void TransformSize(float& /*width*/, float& /*height*/) const {}

protected:
    TrajectoryBase(const TrajectoryBase&) = default;
    TrajectoryBase& operator=(const TrajectoryBase&) = default;

    float m_width = 0.0f;
    float m_height = 0.0f;
};

// A new trajectory of the script's class name ("Curve", "GhostCurve", "Position", "RandomPosition",
// "CascadePosition"); null for any other name.
std::unique_ptr<TrajectoryBase> CreateTrajectory(const std::string& className);

// Along a curve at a speed; the next block may start once this one has moved by its own size
// times the interval.
class TrCurve : public TrajectoryBase {
public:
    TrCurve() = default;
    std::unique_ptr<TrajectoryBase> Clone() const override { return std::unique_ptr<TrajectoryBase>(new TrCurve(*this)); }
    void Load(const aOptionsFile& script) override;
    void SetParam(const std::string& key, const std::string& value) override;
    void Start() override;
    void GetPosition(float& x, float& y) const override;
    int32_t Update(float dt) override;

    float GetSpeed() const { return m_speed; }
    const aCurve& GetCurve() const { return m_curve; }

protected:
    TrCurve(const TrCurve&) = default;
    void SetVector(const std::string& value);

    aCurve m_curve;
    float m_speed = 0.0f;
    float m_interval = 1.0f;
    bool m_intervalAsPix = false;
    bool m_nextSignalled = false;
    bool m_finished = false;
};

// A curve whose elements fade in near the bottom of the screen and out near its top.
class TrGhostCurve : public TrCurve {
public:
    TrGhostCurve() = default;
    std::unique_ptr<TrajectoryBase> Clone() const override {
        return std::unique_ptr<TrajectoryBase>(new TrGhostCurve(*this));
    }
    int32_t Update(float dt) override;
    uint32_t TransformColour(uint32_t argb) const override { return ScaleAlpha(argb, m_ghost); }

    // The fade factor for an anchor at screen row y.
    static float GhostFactor(float y);

protected:
    TrGhostCurve(const TrGhostCurve&) = default;

    float m_ghost = 0.0f;
};

// A fixed point with a fade cycle: up, show, down, a pause after.
class TrPos : public TrajectoryBase {
public:
    enum : int32_t { PHASE_UP = 0, PHASE_DOWN = 1, PHASE_SHOW = 2, PHASE_AFTER = 3 };

    TrPos() = default;
    TrPos(const TrPos&) = default;
    TrPos& operator=(const TrPos&) = default;
    std::unique_ptr<TrajectoryBase> Clone() const override { return std::make_unique<TrPos>(*this); }
    void Load(const aOptionsFile& script) override;
    void SetParam(const std::string& key, const std::string& value) override;
    void Start() override;
    void GetPosition(float& x, float& y) const override;
    int32_t Update(float dt) override;
    uint32_t TransformColour(uint32_t argb) const override { return ScaleAlpha(argb, m_level); }

    float GetLevel() const { return m_level; }

protected:
    // The fade cycle's keys; false when the key is none of them.
    bool SetTiming(const std::string& key, const std::string& value);
    void LoadTiming(const aOptionsFile& script);

    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_fadeUpTime = 0.0f;
    float m_fadeDnTime = 0.0f;
    float m_periodShow = 0.0f;
    float m_periodAfterDn = 0.0f;
    bool m_done = false;
    int32_t m_phase = PHASE_UP;
    float m_timer = 0.0f;
    float m_level = 0.0f;
};

// A fade cycle at a random point chosen at the start, the block inside a rectangle.
class TrRandomPos : public TrPos {
public:
    TrRandomPos() = default;
    std::unique_ptr<TrajectoryBase> Clone() const override { return std::make_unique<TrRandomPos>(*this); }
    void Load(const aOptionsFile& script) override;
    void SetParam(const std::string& key, const std::string& value) override;
    void Start() override;

private:
    void SetRect(const std::string& value);

    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_right = 0;
    int32_t m_bottom = 0;
};

// A fixed point whose elements appear one after another, Pause seconds apart, each with its own
// fade cycle.
class TrCascadePos : public TrajectoryBase {
public:
    // The most items a cascade keeps.
    static constexpr int32_t MAX_ITEMS = 1024;

    TrCascadePos();
    std::unique_ptr<TrajectoryBase> Clone() const override { return std::unique_ptr<TrajectoryBase>(new TrCascadePos(*this)); }
    void Load(const aOptionsFile& script) override;
    void SetParam(const std::string& key, const std::string& value) override;
    void Start() override;
    void GetPosition(float& x, float& y) const override;
    int32_t Update(float dt) override;
    void SelectElement(int32_t index) override { m_current = index; }
    uint32_t TransformColour(uint32_t argb) const override;

private:
    TrCascadePos(const TrCascadePos&) = default;
    // The index of the last item shown so far.
    int32_t ShownItems() const;
    void SetCount(int32_t count);

    float m_x = 0.0f;
    float m_y = 0.0f;
    int32_t m_itemsCount = 1;
    float m_pause = 0.0f;
    int32_t m_current = 0;
    float m_timer = 0.0f;
    std::vector<TrPos> m_items;
};

}  // namespace UC
