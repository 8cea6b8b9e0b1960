/*
 * Drives the loading screen through the states kept in m_state, and each call acts only in the
 * states that allow it. Init loads the screen's images and layout and finds its widgets.
 * ShowScreen resets the fades, and StartLoading hands control to the resource hub. Update then
 * runs one hub step per frame and fades the widgets in step with the hub's progress. Render draws
 * the screen and, once loading has started, a progress bar cut from the image "progress_bar".
 */
#include "CResLoader.h"

#include <string>

#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "gui_server.h"
#include "gui_style.h"
#include "gui_widget.h"
#include "platform/pf_system.h"
#include "util/a_log.h"
#include "util/a_string.h"

namespace {

// The image list under which both image lists are loaded and under which "progress_bar" is then
// looked up.
constexpr const char* kListName = "LoadingScreen";

}  // namespace

CResLoader::CResLoader() = default;

CResLoader::~CResLoader() = default;

bool CResLoader::LoadLayout(GUI::Server& gui, const char* path) {
    // The GUI server records the name of a layout it could not read; an empty name means every
    // file was read.
    gui.Load(path);
    const std::string& unreadable = gui.GetUnreadableLayout();
    if (unreadable.empty()) return true;
    const std::string line = "Error: layout " + unreadable + ".";
    log_puts(line.c_str());
    platform::showErrorBox("Error!", line.c_str(), nullptr);
    return false;
}

void CResLoader::Init() {
    // Acts only in state 0; if the hub or the GUI server is missing, the state stays 0 and a later
    // Init tries again.
    if (m_state != STATE_NONE) {
        return;
    }
    m_hub = CResManager::getSingleton();
    GUI::Server* gui = GUI::Server::getSingleton();
    if (m_hub == nullptr || gui == nullptr) {
        return;
    }
    aImageManager* images = m_hub->GetImageManager();
    // The task is cleared before and after, so that both lists (the common images and the
    // language's) load in one ExecuteTask and leave nothing behind for the next user of the image
    // manager.
    images->ClearTask();
    images->AddListToTask("images:LoadingScreen/_images.list", kListName);
    images->AddListToTask("language:Images/LoadingScreen/_images.list", kListName);
    images->ExecuteTask();
    images->ClearTask();

    // The game goes on without its loading screen.
    LoadLayout(*gui, "gui:LoadingScreen.agui");
    // Any failure of LoadLayout has already been reported, and the widgets are initialised anyway.
    gui->InitializeWidgets();

    // m_screen and every widget found below may be null; SetAlpha and SetVisible skip null
    // widgets.
    m_screen = gui->GetRoot()->FindChild("LoadingScreen", true);
    m_progressBar = images->GetImage("progress_bar", kListName);
    if (m_progressBar != nullptr) {
        m_barWidth = static_cast<uint16_t>(m_progressBar->GetWidth());
        m_barHeight = static_cast<uint16_t>(m_progressBar->GetHeight());
        // The bar's centre is its left edge plus half its width: with a 400-pixel image, 200 + 67
        // gives 267.
        m_barCenterX = static_cast<int16_t>(m_barWidth / 2 + BAR_LEFT);
        m_barTop = BAR_TOP;
    }
    if (m_screen != nullptr) {
        m_coloredInlay = m_screen->FindChild("ColoredInlay", true);
        m_borderLeft = m_screen->FindChild("ProgressBorderLeft", true);
        m_borderRight = m_screen->FindChild("ProgressBorderRight", true);
        m_invNumber = m_screen->FindChild("InvNumber", true);
        m_invText = m_screen->FindChild("LoadInvText", true);
        m_invBack = m_screen->FindChild("LoadInvBack", true);
    }
    // The screen stays hidden until ShowScreen.
    SetVisible(m_screen, false);
    m_state = STATE_READY;
}

void CResLoader::ShowScreen(int32_t number) {
    if (m_state != STATE_READY && m_state != STATE_FINISHED) {
        return;
    }
    // -1 hides the investigation's text, background and number; any other value is shown in the
    // font "blair".
    const bool shown = number != -1;
    SetVisible(m_invText, shown);
    SetVisible(m_invBack, shown);
    SetVisible(m_invNumber, shown);
    GUI::Server* gui = GUI::Server::getSingletonPtr();
    if (shown && m_invNumber != nullptr) {
        if (gui != nullptr) {
            m_invNumber->SetFont(gui->GetFont("blair"));
        }
        m_invNumber->SetText(string_utf8ToWide(std::to_string(number)));
        // Updated at once with zero elapsed time, so that the new text is laid out before the
        // first frame draws it.
        m_invNumber->UpdateSelf(0.0f);
    }
    SetVisible(m_screen, true);
    if (gui != nullptr) {
        // Clears the server's mouse-over widget, so that nothing on the screen behind starts in
        // its hover state.
        gui->SetMouseOverWidget(nullptr);
    }
    // The investigation widgets start invisible and fade in; the coloured inlay starts full and
    // the bar borders start hidden, both then following the progress.
    m_fade = 0.0f;
    SetAlpha(m_invText, 0.0f);
    SetAlpha(m_invBack, 0.0f);
    SetAlpha(m_invNumber, 0.0f);
    SetAlpha(m_borderLeft, 0.0f);
    SetAlpha(m_borderRight, 0.0f);
    SetAlpha(m_coloredInlay, 1.0f);
    m_state = STATE_SHOWN;
}

void CResLoader::StartLoading() {
    if (m_state != STATE_SHOWN || m_hub == nullptr) {
        return;
    }
    m_hub->StartLoading();
    m_state = STATE_LOADING;
}

int32_t CResLoader::Update(float seconds) {
    // The finished state is reported exactly once, as 1, and the loader is then ready for the next
    // ShowScreen.
    if (m_state == STATE_FINISHED) {
        m_state = STATE_READY;
        return STATE_READY;
    }
    if (m_state != STATE_LOADING) {
        return m_state;
    }
    aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    aGraphServer* graphics = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    // The mouse follows the display mode: shared with the desktop in a window, the game's own in
    // full screen.
    if (input != nullptr && graphics != nullptr && input->isNonExclusive() == graphics->isFullScreen()) {
        // Runs only when the mode and the mouse disagree: in full screen a non-exclusive mouse is
        // made exclusive, and in a window an exclusive mouse is made non-exclusive.
        input->initMouse(!graphics->isFullScreen(), false);
    }
    m_hub->LoadStep();

    // The investigation widgets reach full alpha 0.25 s after loading starts, which is about 15
    // frames at 60 frames per second.
    m_fade += 4.0f * seconds;
    if (m_fade > 1.0f) {
        m_fade = 1.0f;
    }
    SetAlpha(m_invText, m_fade);
    SetAlpha(m_invBack, m_fade);
    SetAlpha(m_invNumber, m_fade);
    const float progress = GetProgress();
    // The inlay fades out as the progress rises while the borders fade in: at 0.3, the inlay is at
    // 0.7 and the borders at 0.3.
    SetAlpha(m_coloredInlay, 1.0f - progress);
    SetAlpha(m_borderLeft, progress);
    SetAlpha(m_borderRight, progress);

    if (m_hub->IsDone()) {
        // Once loading is done, the mouse is given back to the desktop if it was held exclusively.
        if (input != nullptr && !input->isNonExclusive()) {
            input->initMouse(true, false);
        }
        m_state = STATE_FINISHED;
    }
    return m_state;
}

void CResLoader::Render() {
    // Nothing is drawn before ShowScreen; the bar is drawn only after loading has started and
    // while the screen is visible.
    if (m_state != STATE_SHOWN && m_state != STATE_LOADING && m_state != STATE_FINISHED) {
        return;
    }
    if (m_screen == nullptr) {
        return;
    }
    m_screen->Render();
    if (m_state == STATE_SHOWN || m_progressBar == nullptr || !m_screen->IsVisible(false)) {
        return;
    }
    // The middle slice of the image is drawn, centred on m_barCenterX. With a width of 400 and a
    // progress of 0.5, 200 pixels are drawn, taken from source x 100 and placed at 267 - 100 =
    // 167.
    const float progress = m_state == STATE_FINISHED ? 1.0f : GetProgress();
    const float drawn = progress * static_cast<float>(m_barWidth);
    const int drawnWidth = static_cast<int>(drawn);
    aRect source;
    source.Set(static_cast<int16_t>(static_cast<int>(static_cast<float>(m_barWidth) - drawn) / 2), 0,
               static_cast<uint16_t>(drawnWidth), m_barHeight);
    const int16_t x = static_cast<int16_t>(static_cast<float>(m_barCenterX) - drawn * 0.5f);
    // The alpha byte rises from ColorByte(0.5) at an empty bar to ColorByte(1) at a full one, on
    // white, so the bar brightens as it fills.
    const uint32_t color = GUI::ColorByte(0.5f + 0.5f * progress) << 24 | 0xFFFFFFu;
    m_progressBar->DrawRectAt(x, m_barTop, source, color);
}

void CResLoader::SetAlpha(GUI::Widget* widget, float alpha) {
    if (widget != nullptr) {
        widget->SetAlpha(alpha);
    }
}

void CResLoader::SetVisible(GUI::Widget* widget, bool visible) {
    if (widget != nullptr) {
        widget->SetVisible(visible);
    }
}

float CResLoader::GetProgress() const {
    // Without a hub the progress reads as complete.
    return m_hub != nullptr ? m_hub->GetProgress() : 1.0f;
}
