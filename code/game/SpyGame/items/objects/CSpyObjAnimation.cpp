/*
 * Wraps a frame animation from the room's animation manager as a room object, holding its own copy
 * and, when the room has one, a copy of the "_icon" animation. Drawing, sizing and hit tests use
 * the icon in icon mode and otherwise the main copy. FrameMove advances the copies unless the
 * object is paused. PlayAnim rewinds both copies using the main copy's initial flags, and saving
 * stores each copy's frame and flags.
 */
#include "items/objects/CSpyObjAnimation.h"

#include "a_resmanager.h"
#include "cConvert.h"
#include "gfx/a_anim.h"
#include "gfx/a_animmanager.h"
#include "util/a_payload.h"

CSpyObjAnimation::CSpyObjAnimation() = default;
CSpyObjAnimation::~CSpyObjAnimation() = default;

void CSpyObjAnimation::Init(const std::string& name, const std::string& roomName, aOptionsFile& reader,
                            const std::string& dataFolder) {
    CSpyObject::Init(name, roomName, reader, dataFolder);
    m_anim.reset();
    m_icon.reset();
    CResManager* hub = CResManager::getSingletonPtr();
    CAnimManager* anims = hub != nullptr ? hub->GetAnimManager() : nullptr;
    if (anims == nullptr) return;
    // The animation is copied so that this object's frame and flags are its own.
    if (const aAnim* anim = anims->GetAnim(name.c_str(), roomName.c_str())) m_anim = std::make_shared<aAnim>(*anim);
    const std::string iconName = name + "_icon";
    if (anims->HasAnim(iconName.c_str(), roomName.c_str())) {
        if (const aAnim* icon = anims->GetAnim(iconName.c_str(), roomName.c_str())) {
            m_icon = std::make_shared<aAnim>(*icon);
        }
    }
}

void CSpyObjAnimation::Render() {
    // Unlike the layered kind, this kind is turned by m_angle, both here and in RenderIcon.
    if (m_anim) m_anim->draw(m_pos, DrawColor(m_color), &m_zoom, m_angle, nullptr);
}

void CSpyObjAnimation::RenderIcon() {
    const aAnim* anim = m_icon ? m_icon.get() : m_anim.get();
    if (anim != nullptr) anim->draw(m_pos, 0xFFFFFFFF, nullptr, m_angle, nullptr);
}

void CSpyObjAnimation::FrameMove(float seconds) {
    if (m_paused) return;
    if (m_anim) m_anim->update(seconds);
    if (m_iconMode && m_icon) m_icon->update(seconds);
}

void CSpyObjAnimation::PlayAnim() {
    // Without a main animation nothing starts, even when an icon exists.
    if (!m_anim) return;
    // The direction comes from the main copy's flags alone and is applied to both copies. A
    // backward animation starts at its last frame, any other at its first.
    const bool backward = (m_anim->getInitialFlags() & aAnim::BACKWARD) != 0;
    for (aAnim* anim : {m_anim.get(), m_icon.get()}) {
        if (anim == nullptr) continue;
        if (backward) {
            anim->lastFrame();
        } else {
            anim->firstFrame();
        }
        anim->play();
    }
}

bool CSpyObjAnimation::IsPlaying() const { return m_anim && !m_anim->isStopped() && !m_paused; }

float CSpyObjAnimation::GetWidth() const {
    return PictureSide(m_anim.get(), m_icon.get(), m_zoom.x, [](const aAnim& a) { return a.getFrameWidth(); });
}

float CSpyObjAnimation::GetHeight() const {
    return PictureSide(m_anim.get(), m_icon.get(), m_zoom.y, [](const aAnim& a) { return a.getFrameHeight(); });
}

bool CSpyObjAnimation::HitTest(int32_t x, int32_t y) {
    const bool useIcon = m_iconMode && m_icon;
    const aAnim* anim = useIcon ? m_icon.get() : m_anim.get();
    return PictureHitTest(anim != nullptr, useIcon, x, y, [anim](float fx, float fy) {
        return anim->getPixel(c_truncSat<int>(fx), c_truncSat<int>(fy));
    });
}

// Zero when there is no animation.
uint16_t CSpyObjAnimation::GetFrameCount() const { return m_anim ? m_anim->getFrameCount() : 0; }

void CSpyObjAnimation::SetFrame(int index) {
    if (m_anim) m_anim->setFrame(index);
}

void CSpyObjAnimation::SetAnimMode(uint32_t flags) {
    if (m_anim) m_anim->setInitialFlags(flags);
    // Only the flags change here. Playback is not restarted, and the next PlayAnim reads them.
    if (m_icon) m_icon->setInitialFlags(flags);
}

void CSpyObjAnimation::CopyFrom(const CSpyObject& other) {
    if (&other == this) return;
    CSpyObject::CopyFrom(other);
    const auto* o = dynamic_cast<const CSpyObjAnimation*>(&other);
    if (o == nullptr) return;
    m_anim = o->m_anim ? std::make_shared<aAnim>(*o->m_anim) : nullptr;
    m_icon = o->m_icon ? std::make_shared<aAnim>(*o->m_icon) : nullptr;
}

aPayloadWriter& CSpyObjAnimation::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CSpyObject::SaveSelf(system, out);
    const uint16_t frame = m_anim ? m_anim->getFrame() : 0;
    // The frame is split low byte first; for example frame 300 (0x012C) is written as 0x2C, 0x01.
    const uint8_t lo[2] = {static_cast<uint8_t>(frame & 0xFF), static_cast<uint8_t>(frame >> 8)};
    out.writeBytes(lo, 2);
    // Zero flags are written when there is no animation, keeping the layout fixed.
    out.writeUInt(m_anim ? m_anim->getInitialFlags() : 0);
    out.writeByte(m_icon ? 1 : 0);
    if (m_icon) {
        const uint16_t iconFrame = m_icon->getFrame();
        const uint8_t ilo[2] = {static_cast<uint8_t>(iconFrame & 0xFF), static_cast<uint8_t>(iconFrame >> 8)};
        out.writeBytes(ilo, 2);
        out.writeUInt(m_icon->getInitialFlags());
    }
    return out;
}

namespace {
uint16_t readU16(aPayloadReader& in) {
    uint8_t b[2] = {0, 0};
    in.readBytes(b, 2);
    // Rebuilds the frame low byte first: 0x2C | 0x01 << 8 gives 300. A failed read leaves both
    // bytes at zero.
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
}  // namespace

aPayloadReader& CSpyObjAnimation::LoadSelf(SaveLoadSystem& /*system*/, aPayloadReader& in) {
    const BaseBlock base = ReadBaseBlock(in);
    const uint16_t frame = readU16(in);
    const uint32_t flags = in.readUInt();
    const bool hasIcon = in.readByte() == 1;
    uint16_t iconFrame = 0;
    uint32_t iconFlags = 0;
    if (hasIcon) {
        iconFrame = readU16(in);
        iconFlags = in.readUInt();
    }
    // Nothing is applied unless the whole entry was read, so a damaged record changes nothing.
    if (!in.ok()) return in;
    ApplyBaseBlock(base);
    // SetFrame does nothing when there is no animation, so the saved frame is simply dropped.
    SetFrame(frame);
    if (m_anim) m_anim->setInitialFlags(flags);
    if (hasIcon && m_icon) {
        m_icon->setFrame(iconFrame);
        m_icon->setInitialFlags(iconFlags);
    }
    return in;
}
