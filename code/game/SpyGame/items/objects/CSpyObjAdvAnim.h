#pragma once

#include <memory>

#include "items/objects/CSpyObject.h"

class aAdvAnim;

// A layered animation of the room (kind "adv_animation"), the object's own copy, and an "_icon"
// copy shown instead in icon mode. Layered animations are not turned: SetAngle does nothing.
// Apart from CSpyObjAnimation on purpose: another animation interface, save part and auto-play.
class CSpyObjAdvAnim : public CSpyObject {
public:
    CSpyObjAdvAnim();
    ~CSpyObjAdvAnim() override;

    // After the base block: the animation's part (playing, held, ping-pong, reverse bytes and the
    // frame over the play list, 32 bits), a has-icon byte and when 1 the icon's part.
    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void CopyFrom(const CSpyObject& other) override;
    static const char* GetClassStaticName() { return "adv_animation"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void Init(const std::string& name, const std::string& roomName, aOptionsFile& reader,
              const std::string& dataFolder) override;
    void Render() override;
    void RenderIcon() override;
    void FrameMove(float seconds) override;
    bool HitTest(int32_t x, int32_t y) override;
    // The base reset, then paused unless the animation starts by itself.
    void Reset() override;
    void SetAngle(float /*angle*/) override {}
    float GetWidth() const override;
    float GetHeight() const override;
    void PlayAnim() override;
    bool IsPlaying() const override;

    // Frames over the whole play list.
    int32_t GetFrameCount() const;
    // False for an index at or past the frame count or while the animation is not playing.
    bool SetFrame(int32_t index);

    aAdvAnim* GetAnim() const { return m_anim.get(); }
    aAdvAnim* GetIconAnim() const { return m_icon.get(); }
    bool IsAutoPlay() const { return m_autoPlay; }

private:
    struct Part {
        bool playing = false;
        bool held = false;
        bool pingPong = false;
        bool reverse = false;
        int32_t frame = 0;
    };
    static void WritePart(aPayloadWriter& out, const aAdvAnim& anim);
    static Part ReadPart(aPayloadReader& in);
    void ApplyPart(aAdvAnim& anim, const Part& part, bool isIcon);

    bool m_autoPlay = false;
    std::shared_ptr<aAdvAnim> m_anim;
    std::shared_ptr<aAdvAnim> m_icon;
};
