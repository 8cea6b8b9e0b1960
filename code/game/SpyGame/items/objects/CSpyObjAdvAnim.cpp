/*
 * Wraps a layered animation from the room's animation manager as a room object. Init takes the
 * object's own copy of the animation and, when one is loaded, of its "_icon" animation, and notes
 * whether the animation was already running. Reset, PlayAnim and the base pause flag then decide
 * whether FrameMove advances the copies. Saving writes one fixed-layout part per animation, and
 * loading reads every byte before applying any of them.
 */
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
        // Only an animation that is playing and not paused at load counts as auto-play; Reset
        // reads this flag later.
        m_autoPlay = m_anim->IsPlaying() && !m_anim->IsPaused();
    }
    const std::string iconName = name + "_icon";
    // The icon is looked up only when the manager reports it loaded, so a room without one keeps
    // m_icon empty.
    if (anims->IsAnimLoaded(iconName.c_str(), roomName.c_str())) {
        if (const aAdvAnim* icon = anims->GetAnim(iconName.c_str(), roomName.c_str())) {
            m_icon = std::make_shared<aAdvAnim>(*icon);
        }
    }
}

void CSpyObjAdvAnim::Reset() {
    CSpyObject::Reset();
    // Unpaused after a reset only when Init saw the animation running.
    SetPaused(!m_autoPlay);
}

void CSpyObjAdvAnim::Render() {
    if (m_anim) m_anim->Draw(&m_pos, DrawColor(m_color), &m_zoom);
}

void CSpyObjAdvAnim::RenderIcon() {
    // Without an icon the main animation is drawn instead, in white and unzoomed.
    const aAdvAnim* anim = m_icon ? m_icon.get() : m_anim.get();
    if (anim != nullptr) anim->Draw(&m_pos, 0xFFFFFFFF, nullptr);
}

void CSpyObjAdvAnim::FrameMove(float seconds) {
    if (m_paused) return;
    if (m_anim) m_anim->Update(seconds);
    // The icon copy advances only in icon mode, so it resumes from where it was left.
    if (m_iconMode && m_icon) m_icon->Update(seconds);
}

void CSpyObjAdvAnim::PlayAnim() {
    SetPaused(false);
    if (m_anim) m_anim->Play();
    if (m_icon) m_icon->Play();
}

// All four must hold: a copy exists, it plays, it is not paused itself, and the object is not
// paused.
bool CSpyObjAdvAnim::IsPlaying() const { return m_anim && m_anim->IsPlaying() && !m_anim->IsPaused() && !m_paused; }

float CSpyObjAdvAnim::GetWidth() const {
    return PictureSide(m_anim.get(), m_icon.get(), m_zoom.x, [](const aAdvAnim& a) { return a.GetWidth(); });
}

float CSpyObjAdvAnim::GetHeight() const {
    return PictureSide(m_anim.get(), m_icon.get(), m_zoom.y, [](const aAdvAnim& a) { return a.GetHeight(); });
}

bool CSpyObjAdvAnim::HitTest(int32_t x, int32_t y) {
    const bool useIcon = m_iconMode && m_icon;
    const aAdvAnim* anim = useIcon ? m_icon.get() : m_anim.get();
    // A layered animation takes 16-bit pixel coordinates.
    return PictureHitTest(anim != nullptr, useIcon, x, y, [anim](float fx, float fy) {
        return anim->HitTest(c_truncSat<int16_t>(fx), c_truncSat<int16_t>(fy));
    });
}

int32_t CSpyObjAdvAnim::GetFrameCount() const { return m_anim ? m_anim->GetTotalFrames() : 0; }

bool CSpyObjAdvAnim::SetFrame(int32_t index) { return m_anim ? m_anim->SetFrame(index) : false; }

void CSpyObjAdvAnim::CopyFrom(const CSpyObject& other) {
    if (&other == this) return;
    CSpyObject::CopyFrom(other);
    // When the source is another kind, only the base fields are copied and the animations stay as
    // they were.
    const auto* o = dynamic_cast<const CSpyObjAdvAnim*>(&other);
    if (o == nullptr) return;
    // Each copy is a fresh aAdvAnim, so the clone's playback does not follow the source's.
    m_anim = o->m_anim ? std::make_shared<aAdvAnim>(*o->m_anim) : nullptr;
    m_icon = o->m_icon ? std::make_shared<aAdvAnim>(*o->m_icon) : nullptr;
    m_autoPlay = o->m_autoPlay;
}

void CSpyObjAdvAnim::WritePart(aPayloadWriter& out, const aAdvAnim& anim) {
    // A paused animation writes playing 0 and held 1, so on load it is paused and then stopped.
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
    // Play comes first so the frame is set on a playing animation. The held and playing bytes are
    // applied last so they override what Play started.
    anim.Play();
    anim.SetPingPong(part.pingPong);
    anim.SetReverse(part.reverse);
    if (isIcon) {
        anim.SetFrame(part.frame);
    } else {
        // For the main animation this goes through the object's SetFrame, which works on m_anim,
        // the same animation that was passed in.
        SetFrame(part.frame);
    }
    anim.SetPaused(part.held);
    if (!part.playing) anim.SetPlaying(false);
}

aPayloadWriter& CSpyObjAdvAnim::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CSpyObject::SaveSelf(system, out);
    // When there is no animation, a default-constructed one is written in its place, so the part
    // is always present and the layout never depends on m_anim.
    static const aAdvAnim empty;
    WritePart(out, m_anim ? *m_anim : empty);
    out.writeByte(m_icon ? 1 : 0);
    if (m_icon) WritePart(out, *m_icon);
    return out;
}

aPayloadReader& CSpyObjAdvAnim::LoadSelf(SaveLoadSystem& /*system*/, aPayloadReader& in) {
    const BaseBlock base = ReadBaseBlock(in);
    const Part part = ReadPart(in);
    // Only a byte of exactly 1 counts as an icon, and any other value skips the icon part.
    const bool hasIcon = in.readByte() == 1;
    Part iconPart;
    if (hasIcon) iconPart = ReadPart(in);
    // Everything is read before anything is applied, so a short or damaged record leaves the
    // object unchanged.
    if (!in.ok()) return in;
    ApplyBaseBlock(base);
    if (m_anim) ApplyPart(*m_anim, part, false);
    // The icon part is read whenever the record has one, which keeps the stream in step, but it is
    // applied only if this object has an icon too.
    if (hasIcon && m_icon) ApplyPart(*m_icon, iconPart, true);
    return in;
}
