#pragma once

#include <memory>

#include "items/objects/CSpyObject.h"

class aAnim;

// A frame animation of the room (kind "animation"), the object's own copy, and an "_icon" copy
// shown instead in icon mode.
class CSpyObjAnimation : public CSpyObject {
public:
    CSpyObjAnimation();
    ~CSpyObjAnimation() override;

    // After the base block: frame (16 bits), initial flags (32 bits), has-icon byte, and when 1 the
    // icon's frame and flags.
    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void CopyFrom(const CSpyObject& other) override;
    static const char* GetClassStaticName() { return "animation"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void Init(const std::string& name, const std::string& roomName, aOptionsFile& reader,
              const std::string& dataFolder) override;
    void Render() override;
    void RenderIcon() override;
    void FrameMove(float seconds) override;
    bool HitTest(int32_t x, int32_t y) override;
    float GetWidth() const override;
    float GetHeight() const override;
    void PlayAnim() override;
    bool IsPlaying() const override;

    uint16_t GetFrameCount() const;
    void SetFrame(int index);
    // The initial play flags (1 loop, 2 backward, 4 ping-pong) of both animations.
    void SetAnimMode(uint32_t flags);

    aAnim* GetAnim() const { return m_anim.get(); }
    aAnim* GetIconAnim() const { return m_icon.get(); }

private:
    std::shared_ptr<aAnim> m_anim;
    std::shared_ptr<aAnim> m_icon;
};
