#pragma once

#include <memory>

#include "items/objects/CSpyObject.h"

class aParticleSystem;

// A particle system of the room (kind "particles"): the object runs its own system built from the
// particle manager's prototype. Never turned, never in icon mode; hit where its particles are.
class CSpyObjParticles : public CSpyObject {
public:
    // Seconds of simulation run at every reset, so the effect shows already under way.
    static constexpr float PRESIMULATION = 5.0f;

    CSpyObjParticles();
    ~CSpyObjParticles() override;

    void CopyFrom(const CSpyObject& other) override;
    static const char* GetClassStaticName() { return "particles"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void Init(const std::string& name, const std::string& roomName, aOptionsFile& reader,
              const std::string& dataFolder) override;
    void Render() override;
    void FrameMove(float seconds) override;
    // Inside the bounds of the live particles (no rotation, no pixels).
    bool HitTest(int32_t x, int32_t y) override;
    void Reset() override;
    void SetPos(const aVector2& pos) override;
    void SetAngle(float /*angle*/) override {}
    // Also scales the system's sizes and lives by the change of the zoom.
    void SetZoom(const aVector2& zoom, bool keepCentre) override;
    void SetAlpha(float alpha) override;
    float GetWidth() const override;
    float GetHeight() const override;
    void SetIconMode(bool /*iconMode*/) override {}
    void PlayAnim() override;
    bool IsPlaying() const override;

    aParticleSystem* GetSystem() const { return m_system.get(); }
    const aParticleSystem* GetPrototype() const { return m_prototype; }

private:
    const aParticleSystem* m_prototype = nullptr;
    std::shared_ptr<aParticleSystem> m_system;
};
