/*
 * Plays a Theora video as a room object. Init reads the common keys and creates the player.
 * PlayAnim, which every Reset calls, opens the file. FrameMove advances the video unless it is
 * paused, and Render draws the video with the object's placement, alpha and angle.
 */
#include "items/objects/CSpyObjVideo.h"

#include "video/a_theora_video.h"

CSpyObjVideo::CSpyObjVideo() = default;
CSpyObjVideo::~CSpyObjVideo() = default;

void CSpyObjVideo::Init(const std::string& name, const std::string& roomName, aOptionsFile& reader,
                        const std::string& dataFolder) {
    CSpyObject::Init(name, roomName, reader, dataFolder);
    m_player = std::make_shared<aTheoraVideo>();
}

void CSpyObjVideo::PlayAnim() {
    if (!m_player) return;
    // With data folder "Data/" and name "intro", this opens "Data/Video/intro.ogv".
    const std::string path = m_dataFolder + "Video/" + m_name + ".ogv";
    m_player->Open(path.c_str(), true);
}

void CSpyObjVideo::Render() {
    if (m_player && m_player->IsOpen()) {
        m_player->Draw(m_pos.x, m_pos.y, DrawColor(m_color), nullptr, &m_zoom, m_angle, nullptr);
    }
}

void CSpyObjVideo::FrameMove(float seconds) {
    if (!m_paused && m_player) m_player->Update(seconds);
}

// This is the video frame's size times the zoom, not the Width key; it is 0 before Init has made a
// player.
float CSpyObjVideo::GetWidth() const { return m_player ? static_cast<float>(m_player->GetWidth()) * m_zoom.x : 0.0f; }

float CSpyObjVideo::GetHeight() const {
    return m_player ? static_cast<float>(m_player->GetHeight()) * m_zoom.y : 0.0f;
}

bool CSpyObjVideo::IsPlaying() const { return m_player && m_player->IsOpen(); }

void CSpyObjVideo::CopyFrom(const CSpyObject& other) {
    if (&other == this) return;
    CSpyObject::CopyFrom(other);
    // The copy gets a fresh player instead of sharing the other's, so it draws nothing until its
    // own PlayAnim opens the file.
    m_player = std::make_shared<aTheoraVideo>();
}
