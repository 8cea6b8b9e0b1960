#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CResManager;
namespace GUI {
struct EventArgs;
class SubscriberInterface;
class Widget;
}  // namespace GUI

// Limits value to [low, high]: low when low is above the value, else the smaller of high and value.
float Clamp(float value, float low, float high);

// The comics player: a scene of full-window pages "<prefix><scene>_p<n>.jpg" (n from 1) in the
// window "Comics", turned with "prev" and "next", ended with "finish" on the last page or early with
// "skip" when the scene allows it. Pages cross-fade through the picture's fade times; the buttons
// fade away after two idle seconds and come back with any input. A scene may bring its own music,
// which replaces the current track until the scene ends. Not a dialog: the investigation waits while
// it plays.
class ScenePlayer {
public:
    // Seconds without input after which the buttons fade away.
    static constexpr float kIdleSeconds = 2.0f;
    // Pages are counted up to this number at most.
    static constexpr int32_t kMaxPages = 999;

    ScenePlayer() = default;
    ~ScenePlayer();
    ScenePlayer(const ScenePlayer&) = delete;
    ScenePlayer& operator=(const ScenePlayer&) = delete;

    // Finds the window and its buttons and hides it; null takes the engine's resource hub.
    void Init(CResManager* resources = nullptr);
    // Opens a scene. Without a single page it logs and changes nothing.
    void PlayScene(const std::string& pathPrefix, const std::string& sceneName, bool skipAllowed,
                   const std::string& music, const std::string& musicList);
    // Called every frame by the in-game interface.
    void Update(float seconds);
    bool IsPlaying() const { return m_playing; }
    // Closes the scene (nothing when none plays); a scene's own music gives way to the track it
    // replaced, at the player's music volume.
    void Stop();

    bool OnStop(const GUI::EventArgs& args);
    bool OnPage(const GUI::EventArgs& args);

    // The file of page index (0-based); empty when the name is refused as a data path.
    std::string PagePath(int32_t index) const;
    int32_t GetPageCount() const { return m_pageCount; }
    int32_t GetShownPage() const { return m_shownPage; }
    int32_t GetTargetPage() const { return m_targetPage; }
    float GetIdleTime() const { return m_idleTime; }

private:
    struct Connection {
        GUI::Widget* widget;
        const char* eventName;
        GUI::SubscriberInterface* subscriber;
    };
    // Lets go of the button subscriptions (only widgets still in the GUI tree are told).
    void release();
    void subscribe(GUI::Widget* widget, bool (ScenePlayer::*handler)(const GUI::EventArgs&));
    bool pageExists(int32_t index) const;
    void updateButtons();
    void loadShownPage();

    CResManager* m_resources = nullptr;
    GUI::Widget* m_window = nullptr;
    GUI::Widget* m_skip = nullptr;
    GUI::Widget* m_prev = nullptr;
    GUI::Widget* m_next = nullptr;
    GUI::Widget* m_finish = nullptr;
    GUI::Widget* m_picture = nullptr;
    std::string m_savedMusic;
    std::string m_savedMusicList;
    std::string m_pathPrefix;
    std::string m_sceneName;
    std::string m_music;
    std::string m_musicList;
    bool m_playing = false;
    bool m_skipAllowed = false;
    int32_t m_pageCount = 0;
    int32_t m_shownPage = -1;
    int32_t m_targetPage = 0;
    float m_idleTime = -1.0f;
    std::vector<Connection> m_connections;
};
