/*
 * The comics player. Init finds the widgets and subscribes the buttons' click events, keeping each
 * subscriber in m_connections so that release can unsubscribe and delete it. PlayScene counts the
 * pages on disk, shows the window and may swap the music. OnPage only sets the target page; Update
 * does the turning each frame. It fades the shown picture out, then takes the target page or stops
 * when that page is out of range, fades the new page in, and fades the buttons by idle time. Stop
 * hides the window and restores the music.
 */
#include "ScenePlayer.h"

#include <algorithm>

#include "CDialogBase.h"
#include "Shell/ProfilesManager.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "gfx/a_image.h"
#include "gfx/a_image_pixels.h"
#include "gui_names.h"
#include "gui_static_image.h"
#include "gui_widget.h"
#include "sound/a_music_manager.h"
#include "util/a_file.h"
#include "util/a_log.h"

namespace {

const char* const kWindow = "Comics";

// A depth-first search, so release only asks widgets that are still under the root for their
// event.
bool inTree(const GUI::Widget* node, const GUI::Widget* widget) {
    if (node == widget) {
        return true;
    }
    for (const GUI::Widget* child : node->GetChildren()) {
        if (inTree(child, widget)) {
            return true;
        }
    }
    return false;
}

void fadeButton(GUI::Widget* button, float step) {
    if (button != nullptr) {
        // The new alpha is kept within 0 to 1, so a step of 1.0 makes a button fully visible at
        // once.
        button->SetAlpha(Clamp(button->GetAlpha(true) + step, 0.0f, 1.0f));
    }
}

}  // namespace

float Clamp(float value, float low, float high) {
    if (low > value) {
        return low;
    }
    return std::min(high, value);
}

ScenePlayer::~ScenePlayer() {
    release();
}

void ScenePlayer::release() {
    const GUI::Widget* root = CDialogBase::GetRoot();
    for (const Connection& c : m_connections) {
        if (root != nullptr && inTree(root, c.widget)) {
            if (GUI::Event* event = c.widget->GetEvent(c.eventName)) {
                event->Unsubscribe(c.subscriber);
            }
        }
        // The player owns every subscriber it made, so each is deleted even when its widget has
        // left the tree.
        delete c.subscriber;
    }
    m_connections.clear();
}

void ScenePlayer::subscribe(GUI::Widget* widget, bool (ScenePlayer::*handler)(const GUI::EventArgs&)) {
    if (widget == nullptr) {
        return;
    }
    GUI::Event* event = widget->GetEvent(GUI::EventName::Click);
    if (event == nullptr) {
        return;
    }
    // The subscriber is allocated on the heap and held through m_connections until release deletes
    // it.
    auto* subscriber = new GUI::_memberBinder<ScenePlayer>(this, handler);
    event->Subscribe(subscriber);
    // The event's own name is stored so that release can find the same event again.
    m_connections.push_back(Connection{widget, event->GetName(), subscriber});
}

void ScenePlayer::Init(CResManager* resources) {
    release();  // a second Init subscribes afresh
    m_resources = resources != nullptr ? resources : CResManager::getSingletonPtr();
    m_window = CDialogBase::FindWidget(CDialogBase::GetRoot(), kWindow, kWindow);
    if (m_window != nullptr) {
        // Hidden until a scene plays.
        m_window->SetVisible(false);
    }
    m_picture = CDialogBase::FindWidget(m_window, kWindow, "picture");
    m_skip = CDialogBase::FindWidget(m_window, kWindow, "skip");
    m_prev = CDialogBase::FindWidget(m_window, kWindow, "prev");
    m_next = CDialogBase::FindWidget(m_window, kWindow, "next");
    m_finish = CDialogBase::FindWidget(m_window, kWindow, "finish");
    subscribe(m_skip, &ScenePlayer::OnStop);
    subscribe(m_finish, &ScenePlayer::OnStop);
    subscribe(m_prev, &ScenePlayer::OnPage);
    subscribe(m_next, &ScenePlayer::OnPage);
    m_playing = false;
}

std::string ScenePlayer::PagePath(int32_t index) const {
    std::string path = m_pathPrefix;
    path += m_sceneName;
    path += "_p";
    // Pages are numbered from 1 in the file names, so index 0 gives "<prefix><scene>_p1.jpg".
    path += std::to_string(index + 1);
    path += ".jpg";
    // A name refused as a data path becomes empty, which pageExists and loadShownPage both treat
    // as no page.
    return file_isSafeDataPath(path.c_str()) ? path : std::string();
}

bool ScenePlayer::pageExists(int32_t index) const {
    const std::string path = PagePath(index);
    return !path.empty() && file_exists(path.c_str());
}

void ScenePlayer::PlayScene(const std::string& pathPrefix, const std::string& sceneName, bool skipAllowed,
                            const std::string& music, const std::string& musicList) {
    m_pathPrefix = pathPrefix;
    m_sceneName = sceneName;
    m_music = music;
    m_musicList = musicList;
    int32_t count = 0;
    // Pages are counted without gaps: with files p1, p2 and p4 the scene has 2 pages.
    while (count < kMaxPages && pageExists(count)) {
        ++count;
    }
    m_pageCount = count;
    // It returns before the window, the playing flag or the music change.
    if (count == 0) {
        std::string line = "ScenePlayer::PlayScene - scene '";
        line += sceneName;
        line += "' has 0 pages!";
        log_puts(line.c_str());
        return;
    }
    m_playing = true;
    if (m_window != nullptr) {
        m_window->SetVisible(true);
        m_window->BringToFront();
    }
    m_skipAllowed = skipAllowed;
    // A shown page of -1 against a target of 0 makes the first Update treat the start as a turn.
    // The picture's alpha is 0, so the fade-out ends at once and page 0 is loaded.
    m_shownPage = -1;
    m_targetPage = 0;
    // -1 keeps the buttons fully visible until the first page has faded in.
    m_idleTime = -1.0f;
    if (m_picture != nullptr) {
        m_picture->SetAlpha(0.0f);
    }
    updateButtons();
    aMusicManager* musicManager = m_resources != nullptr ? m_resources->GetMusicManager() : nullptr;
    if (!m_music.empty() && musicManager != nullptr) {
        // The current track and its list are remembered for Stop to bring back.
        m_savedMusic = musicManager->GetCurrentMusic(m_savedMusicList);
        musicManager->Pause(false);
        musicManager->Play(m_music, m_musicList, true);
    }
}

void ScenePlayer::Stop() {
    if (!m_playing) {
        return;
    }
    m_playing = false;
    if (m_window != nullptr) {
        m_window->SetVisible(false);
    }
    aMusicManager* musicManager = m_resources != nullptr ? m_resources->GetMusicManager() : nullptr;
    if (!m_music.empty() && musicManager != nullptr) {
        musicManager->ChangeMusic(m_savedMusic, g_currentPlayer.musicVolume, false, true, m_savedMusicList);
        // A scene track that was not loaded never became current: the change then finds the paused
        // track current and leaves it, so it is resumed here.
        if (!m_savedMusic.empty()) musicManager->Play(m_savedMusic, m_savedMusicList, true);
    }
}

bool ScenePlayer::OnStop(const GUI::EventArgs& /*args*/) {
    Stop();
    return true;
}

bool ScenePlayer::OnPage(const GUI::EventArgs& args) {
    const auto* widgetArgs = dynamic_cast<const GUI::WidgetEventArgs*>(&args);
    if (m_playing && m_picture != nullptr && widgetArgs != nullptr && widgetArgs->widget != nullptr &&
        m_picture->GetAlpha(true) == 1.0f) {
        // The button's tag is added to the shown page; a tag of 1 from page 2 targets page 3.
        // Clicks are taken only while the picture is fully shown, so clicks made during a fade are
        // ignored.
        m_targetPage = m_shownPage + widgetArgs->widget->GetTag();
    }
    return true;
}

void ScenePlayer::updateButtons() {
    // Buttons follow the page being turned to, not the one still shown.
    const bool last = m_targetPage == m_pageCount - 1;
    if (m_finish != nullptr) m_finish->SetVisible(last);
    if (m_skip != nullptr) m_skip->SetVisible(m_skipAllowed && !last);
    if (m_prev != nullptr) m_prev->SetVisible(m_targetPage > 0);
    if (m_next != nullptr) m_next->SetVisible(m_targetPage < m_pageCount - 1);
}

void ScenePlayer::loadShownPage() {
    auto* picture = dynamic_cast<GUI::StaticImage*>(m_picture);
    const std::string path = PagePath(m_shownPage);
    if (picture == nullptr || path.empty()) {
        return;
    }
    aImage page;
    page.Load(path.c_str(), A_FORMAT_R5G6B5, A_FORMAT_R5G6B5);
    picture->SetImage(&page);
}

void ScenePlayer::Update(float seconds) {
    if (!m_playing) {
        return;
    }
    float alpha = m_picture != nullptr ? m_picture->GetAlpha(true) : 1.0f;
    if (m_shownPage != m_targetPage) {
        const float fade = m_picture != nullptr ? m_picture->GetFadeOutTime() : 0.0f;
        // A fade time of 0 skips the fade and turns the page at once.
        if (fade != 0.0f) {
            alpha -= seconds / fade;
        }
        if (fade != 0.0f && alpha > 0.0f) {
            m_picture->SetAlpha(alpha);
        } else {
            if (m_picture != nullptr) {
                m_picture->SetAlpha(0.0f);
            }
            m_shownPage = m_targetPage;
            // A target before the first page or past the last one ends the scene.
            if (m_shownPage < 0 || m_shownPage >= m_pageCount) {
                Stop();
            } else {
                updateButtons();
                loadShownPage();
            }
        }
        // During a turn the buttons stay fully visible.
        m_idleTime = -1.0f;
    } else {
        const float fade = m_picture != nullptr ? m_picture->GetFadeInTime() : 0.0f;
        alpha = fade == 0.0f ? 1.0f : std::min(1.0f, alpha + seconds / fade);
        if (m_picture != nullptr) {
            m_picture->SetAlpha(alpha);
        }
        if (alpha < 1.0f) {
            // While the page is still fading in, the idle clock is held at 0 so the buttons fade
            // in.
            m_idleTime = 0.0f;
        } else {
            const aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
            int dx = 0, dy = 0;
            if (input != nullptr) {
                input->getMouseMove(dx, dy);
            }
            const bool active = input != nullptr && (dx != 0 || dy != 0 || input->isMouseClicked() || input->isKeyPressed());
            // std::max lifts the -1 start to 0 before idle time is added.
            m_idleTime = active ? 0.0f : std::max(m_idleTime, 0.0f) + seconds;
        }
    }
    // Stop may have ended the scene during the turn; the buttons are then left alone.
    if (!m_playing) {
        return;
    }
    float step = 1.0f;
    if (m_idleTime != -1.0f) {
        // Before kIdleSeconds the buttons fade in, after it they fade out. At 60 frames a second
        // the step is 1/30, so a full fade takes half a second.
        step = m_idleTime < kIdleSeconds ? 2.0f * seconds : -2.0f * seconds;
    }
    fadeButton(m_skip, step);
    fadeButton(m_prev, step);
    fadeButton(m_next, step);
    fadeButton(m_finish, step);
}
