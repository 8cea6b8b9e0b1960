#include "items/objects/CSpyObjAdvAnim.h"

#include "a_resmanager.h"
#include "cConvert.h"
#include "gfx/a_advanim.h"
#include "gfx/a_advanimmanager.h"
#include "util/a_payload.h"

CSpyObjAdvAnim::CSpyObjAdvAnim() = default;
CSpyObjAdvAnim::~CSpyObjAdvAnim() = default;

void CSpyObjAdvAnim::Init(const std::string& name, const std::string& roomName, aOptionsFile& reader,
                          const std::string& dataFolder) {
    CSpyObject::Init(name, roomName, reader, dataFolder);
    m_anim.reset();
    m_icon.reset();
    m_autoPlay = false;
    CResManager* hub = CResManager::getSingletonPtr();
    aAdvAnimManager* anims = hub != nullptr ? hub->GetAdvAnimManager() : nullptr;
    if (anims == nullptr) return;
    if (const aAdvAnim* anim = anims->GetAnim(name.c_str(), roomName.c_str())) {
        m_anim = std::make_shared<aAdvAnim>(*anim);
        m_autoPlay = m_anim->IsPlaying() && !m_anim->IsPaused();
    }
    const std::string iconName = name + "_icon";
    if (anims->IsAnimLoaded(iconName.c_str(), roomName.c_str())) {
        if (const aAdvAnim* icon = anims->GetAnim(iconName.c_str(), roomName.c_str())) {
            m_icon = std::make_shared<aAdvAnim>(*icon);
        }
    }
}

void CSpyObjAdvAnim::Reset() {
    CSpyObject::Reset();
    SetPaused(!m_autoPlay);
}

void CSpyObjAdvAnim::Render() {
    if (m_anim) m_anim->Draw(&m_pos, DrawColor(m_color), &m_zoom);
}

void CSpyObjAdvAnim::RenderIcon() {
    const aAdvAnim* anim = m_icon ? m_icon.get() : m_anim.get();
    if (anim != nullptr) anim->Draw(&m_pos, 0xFFFFFFFF, nullptr);
}

void CSpyObjAdvAnim::FrameMove(float seconds) {
    if (m_paused) return;
    if (m_anim) m_anim->Update(seconds);
    if (m_iconMode && m_icon) m_icon->Update(seconds);
}

void CSpyObjAdvAnim::PlayAnim() {
    SetPaused(false);
    if (m_anim) m_anim->Play();
    if (m_icon) m_icon->Play();
}

bool CSpyObjAdvAnim::IsPlaying() const { return m_anim && m_anim->IsPlaying() && !m_anim->IsPaused() && !m_paused; }

float CSpyObjAdvAnim::GetWidth() const {
    if (m_iconMode) {
        const aAdvAnim* anim = m_icon ? m_icon.get() : m_anim.get();
        return anim != nullptr ? static_cast<float>(anim->GetWidth()) : 0.0f;
    }
    return m_anim ? static_cast<float>(m_anim->GetWidth()) * m_zoom.x : 0.0f;
}

float CSpyObjAdvAnim::GetHeight() const {
    if (m_iconMode) {
        const aAdvAnim* anim = m_icon ? m_icon.get() : m_anim.get();
        return anim != nullptr ? static_cast<float>(anim->GetHeight()) : 0.0f;
    }
    return m_anim ? static_cast<float>(m_anim->GetHeight()) * m_zoom.y : 0.0f;
}

bool CSpyObjAdvAnim::HitTest(int32_t x, int32_t y) {
    const bool useIcon = m_iconMode && m_icon;
    const aAdvAnim* anim = useIcon ? m_icon.get() : m_anim.get();
    if (anim == nullptr || MissesCorner(x, y)) return false;
    const aVector2 scale = m_iconMode ? aVector2{1.0f, 1.0f} : m_zoom;
    const aRect r = GetRect();
    aPointL p;
    if (!InsideRect(r, x, y, p)) return false;
    if (m_alphaClick == 0) return true;
    if (m_alphaClick == 255) return false;
    if (!(scale.x > 0.0f) || !(scale.y > 0.0f)) return false;
    const int16_t px = c_truncSat<int16_t>(static_cast<float>(p.x - r.x) / scale.x);
    const int16_t py = c_truncSat<int16_t>(static_cast<float>(p.y - r.y) / scale.y);
    uint32_t a = anim->HitTest(px, py) >> 24;
    if (!useIcon) a = c_truncSat<uint32_t>(static_cast<double>(m_color >> 24) / 255.0 * a);
    return a >= m_alphaClick;
}

int32_t CSpyObjAdvAnim::GetFrameCount() const { return m_anim ? m_anim->GetTotalFrames() : 0; }

bool CSpyObjAdvAnim::SetFrame(int32_t index) { return m_anim ? m_anim->SetFrame(index) : false; }

void CSpyObjAdvAnim::CopyFrom(const CSpyObject& other) {
    if (&other == this) return;
    CSpyObject::CopyFrom(other);
    const auto* o = dynamic_cast<const CSpyObjAdvAnim*>(&other);
    if (o == nullptr) return;
    m_anim = o->m_anim ? std::make_shared<aAdvAnim>(*o->m_anim) : nullptr;
    m_icon = o->m_icon ? std::make_shared<aAdvAnim>(*o->m_icon) : nullptr;
    m_autoPlay = o->m_autoPlay;
}

void CSpyObjAdvAnim::WritePart(aPayloadWriter& out, const aAdvAnim& anim) {
    out.writeByte(anim.IsPlaying() && !anim.IsPaused() ? 1 : 0);
    out.writeByte(anim.IsPaused() ? 1 : 0);
    out.writeByte(anim.IsPingPong() ? 1 : 0);
    out.writeByte(anim.IsReverse() ? 1 : 0);
    out.writeInt(anim.GetFrameNumber());
}

CSpyObjAdvAnim::Part CSpyObjAdvAnim::ReadPart(aPayloadReader& in) {
    Part p;
    p.playing = in.readByte() != 0;
    p.held = in.readByte() != 0;
    p.pingPong = in.readByte() != 0;
    p.reverse = in.readByte() != 0;
    p.frame = in.readInt();
    return p;
}

void CSpyObjAdvAnim::ApplyPart(aAdvAnim& anim, const Part& part, bool isIcon) {
    anim.Play();
    // The ping-pong flag belongs to the animation's file and has no setter: it is read and kept.
    anim.SetReverse(part.reverse);
    if (isIcon) {
        anim.SetFrame(part.frame);
    } else {
        SetFrame(part.frame);
    }
    anim.SetPaused(part.held);
    if (!part.playing) anim.SetPlaying(false);
}

aPayloadWriter& CSpyObjAdvAnim::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CSpyObject::SaveSelf(system, out);
    static const aAdvAnim empty;
    WritePart(out, m_anim ? *m_anim : empty);
    out.writeByte(m_icon ? 1 : 0);
    if (m_icon) WritePart(out, *m_icon);
    return out;
}

aPayloadReader& CSpyObjAdvAnim::LoadSelf(SaveLoadSystem& /*system*/, aPayloadReader& in) {
    const BaseBlock base = ReadBaseBlock(in);
    const Part part = ReadPart(in);
    const bool hasIcon = in.readByte() == 1;
    Part iconPart;
    if (hasIcon) iconPart = ReadPart(in);
    if (!in.ok()) return in;
    ApplyBaseBlock(base);
    if (m_anim) ApplyPart(*m_anim, part, false);
    if (hasIcon && m_icon) ApplyPart(*m_icon, iconPart, true);
    return in;
}
