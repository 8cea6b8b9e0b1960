/*
 * Declares the "video" object kind. Its size, drawing and playing state all come from a Theora
 * player held behind a shared pointer, which Init and CopyFrom each create anew.
 */
#pragma once

#include <memory>

#include "items/objects/CSpyObject.h"

class aTheoraVideo;

// A Theora video of the room (kind "video"): "<data folder>Video/<name>.ogv", looped, restarted by
// every reset.
class CSpyObjVideo : public CSpyObject {
public:
    CSpyObjVideo();
    ~CSpyObjVideo() override;

    void CopyFrom(const CSpyObject& other) override;
    static const char* GetClassStaticName() { return "video"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void Init(const std::string& name, const std::string& roomName, aOptionsFile& reader,
              const std::string& dataFolder) override;
    void Render() override;
    void FrameMove(float seconds) override;
    float GetWidth() const override;
    float GetHeight() const override;
    void PlayAnim() override;
    bool IsPlaying() const override;

    // The object keeps ownership of the player. This pointer is null before Init, and CopyFrom
    // replaces the player it points to.
    aTheoraVideo* GetPlayer() const { return m_player.get(); }

private:
    std::shared_ptr<aTheoraVideo> m_player;
};
