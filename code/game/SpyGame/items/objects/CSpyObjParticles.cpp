/*
 * Runs one room particle effect on its own copy of a prototype that the resource manager finds by
 * object and room name. Init builds the copy, Reset copies the prototype's settings back and runs
 * the effect ahead, and SetZoom scales the copy's sizes by the change of the zoom. Size and hit
 * testing come from the copy's bounds. Without a prototype there is no copy, so drawing and
 * updates do nothing, the sizes are 0 and nothing is hit or playing.
 */
#include "items/objects/CSpyObjParticles.h"

#include "a_resmanager.h"
#include "gfx/a_particle.h"

CSpyObjParticles::CSpyObjParticles() = default;
CSpyObjParticles::~CSpyObjParticles() = default;

void CSpyObjParticles::Init(const std::string& name, const std::string& roomName, aOptionsFile& reader,
                            const std::string& dataFolder) {
    CSpyObject::Init(name, roomName, reader, dataFolder);
    CResManager* hub = CResManager::getSingletonPtr();
    // With no resource manager or no such particle the prototype is null, so m_system stays null
    // as well.
    m_prototype = hub != nullptr ? hub->GetParticle(name.c_str(), roomName.c_str()) : nullptr;
    m_system = m_prototype != nullptr ? std::make_shared<aParticleSystem>(*m_prototype) : nullptr;
}

void CSpyObjParticles::Reset() {
    // CopySettings also drops any scaling that earlier SetZoom calls made, which is why the zoom
    // is set back to 1 with it.
    if (m_system && m_prototype != nullptr) m_system->CopySettings(*m_prototype);
    // The settings are the prototype's again: the zoom scaling starts from 1.
    SetHitField(m_zoom, aVector2{1.0f, 1.0f});
    CSpyObject::Reset();
    // Runs after the base reset, so the presimulated particles are under way when the effect
    // shows.
    if (m_system) m_system->Update(PRESIMULATION);
    m_paused = false;
}

void CSpyObjParticles::PlayAnim() {
    if (!m_system) return;
    // Clears the live particles and asks for bounds, which GetWidth, GetHeight and HitTest read,
    // then fires at the stored position.
    m_system->KillAll();
    m_system->SetBoundsWanted(true);
    m_system->FireAt(m_pos);
}

void CSpyObjParticles::SetPos(const aVector2& pos) {
    SetHitField(m_pos, pos);
    if (m_system) m_system->MoveTo(pos);
}

void CSpyObjParticles::SetZoom(const aVector2& zoom, bool keepCentre) {
    const aVector2 old = m_zoom;
    CSpyObject::SetZoom(zoom, keepCentre);
    // Only the ratio of new to old zoom is applied, e.g. old 2 and new 3 give 1.5. An old zoom of
    // 0 scales nothing.
    if (!m_system || old.x == 0.0f || old.y == 0.0f) return;
    const float rx = m_zoom.x / old.x;
    const float ry = m_zoom.y / old.y;
    if (rx != 1.0f || ry != 1.0f) m_system->ScaleSizes(rx, ry);
}

void CSpyObjParticles::SetAlpha(float alpha) {
    CSpyObject::SetAlpha(alpha);
    if (m_system) m_system->SetAlpha(alpha);
}

void CSpyObjParticles::Render() {
    if (m_system) m_system->Render();
}

void CSpyObjParticles::FrameMove(float seconds) {
    if (!m_paused && m_system) m_system->Update(seconds);
}

float CSpyObjParticles::GetWidth() const { return m_system ? static_cast<float>(m_system->GetBounds().width) : 0.0f; }

float CSpyObjParticles::GetHeight() const {
    return m_system ? static_cast<float>(m_system->GetBounds().height) : 0.0f;
}

bool CSpyObjParticles::HitTest(int32_t x, int32_t y) {
    // An alpha-click value of 255 makes the object never hit.
    if (!m_system || m_alphaClick == 255) return false;
    const aRect& b = m_system->GetBounds();
    // Coordinates are cut to 16 bits first, e.g. 65537 becomes 1. The bound sums are widened so
    // they cannot wrap.
    const int32_t px = static_cast<int16_t>(x);
    const int32_t py = static_cast<int16_t>(y);
    return px >= b.x && px < int32_t{b.x} + int32_t{b.width} && py >= b.y && py < int32_t{b.y} + int32_t{b.height};
}

bool CSpyObjParticles::IsPlaying() const { return m_system && (m_system->GetLiveCount() != 0 || m_system->IsRunning()); }

void CSpyObjParticles::CopyFrom(const CSpyObject& other) {
    if (&other == this) return;
    CSpyObject::CopyFrom(other);
    const auto* o = dynamic_cast<const CSpyObjParticles*>(&other);
    if (o == nullptr) return;
    m_prototype = o->m_prototype;
    // The clone gets its own system, copied from the source's running one, while the prototype
    // pointer is shared.
    m_system = o->m_system ? std::make_shared<aParticleSystem>(*o->m_system) : nullptr;
}
