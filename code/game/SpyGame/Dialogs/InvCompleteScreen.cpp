/*
 * A timed state machine for the finale. Init resolves the jingle and particles once and leaves the
 * screen in STATE_FINISHED. Show resets the clock and enters STATE_GROWING. Update adds time and
 * moves on one state per call, GetLook turns the state and elapsed time into dim, opacity and
 * scale, and Render draws with them. Show does nothing until Init has run.
 */
#include "InvCompleteScreen.h"

#include "../cConvert.h"
#include "DialogHelpers.h"
#include "a_resmanager.h"
#include "gfx/a_gdi.h"
#include "gfx/a_image.h"
#include "gfx/a_particle.h"
#include "sound/a_music_manager.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"

InvCompleteScreen::InvCompleteScreen() = default;
InvCompleteScreen::~InvCompleteScreen() = default;

void InvCompleteScreen::Init() {
    // Only the first call does any work; later calls keep the resources found the first time.
    if (m_state != STATE_NONE) {
        return;
    }
    m_resources = CResManager::getSingletonPtr();
    m_jingle = dialogs::FindSound("investigation_completed");
    // The particle manager keeps one shared prototype; the screen runs a copy of its own.
    const aParticleSystem* prototype =
        m_resources != nullptr ? m_resources->GetParticle("InvestigationComplete", "") : nullptr;
    if (prototype != nullptr) {
        m_particles = std::make_unique<aParticleSystem>(*prototype);
        // Clears any particles the prototype was carrying when it was copied.
        m_particles->KillAll();
    }
    // A jingle that did not decode has no length: timed as without one (and never divided by 0).
    const float length = m_jingle != nullptr ? m_jingle->getLength() : 0.0f;
    // For example, a 3-second jingle gives 1.5 s of growing, holding until 3 s, and fading until 4
    // s.
    m_duration = length > 0.0f ? length : kDefaultDuration;
    m_state = STATE_FINISHED;
}

void InvCompleteScreen::Show(bool endOfGame) {
    if (m_state == STATE_NONE) {
        return;
    }
    m_endOfGame = endOfGame;
    if (m_resources != nullptr) {
        if (aSoundManager* sounds = m_resources->GetSoundManager()) {
            // Everything is stopped before the jingle starts, so the jingle itself is not cut off.
            sounds->StopAll();
        }
        if (aMusicManager* music = m_resources->GetMusicManager()) {
            music->Stop(false);
        }
    }
    dialogs::PlayOnce(m_jingle);
    // Looked up on each Show because endOfGame picks the picture; a missing one leaves the picture
    // out.
    m_picture = dialogs::FindImage(endOfGame ? "The_end" : "Investigation_complete", "");
    if (m_particles != nullptr) {
        m_particles->KillAll();
        const aVector2 centre{static_cast<float>(dialogs::ScreenWidth()) * 0.5f,
                              static_cast<float>(dialogs::ScreenHeight()) * 0.5f};
        m_particles->FireAt(centre);
        // Running the particles ahead by kParticleLead (0.4 s) makes the burst already visible on
        // the first frame.
        m_particles->Update(kParticleLead);
    }
    m_elapsed = 0.0f;
    m_state = STATE_GROWING;
}

void InvCompleteScreen::Update(float seconds) {
    if (!IsRunning()) {
        return;
    }
    m_elapsed += seconds;
    if (m_particles != nullptr) {
        m_particles->Update(seconds);
    }
    if (m_state == STATE_GROWING) {
        // The comparison is strict, so the state changes on the first update past the boundary, up
        // to one frame late.
        if (m_elapsed > m_duration * 0.5f) {
            m_state = STATE_HOLDING;
        }
    } else if (m_state == STATE_HOLDING) {
        if (m_elapsed > m_duration) {
            m_state = STATE_FADING;
        }
    } else if (m_elapsed > m_duration + 1.0f) {
        m_state = STATE_FINISHED;
    }
}

InvCompleteScreen::Look InvCompleteScreen::GetLook() const {
    Look look;
    if (m_state == STATE_GROWING) {
        // k rises from 0 to 1 over the first half. With a 7-second duration, at 1.75 s k is 0.5,
        // giving dim 0.5, opacity 0.8 and scale 1.15.
        const float k = m_elapsed / (m_duration * 0.5f);
        look.dim = k;
        look.opacity = 0.6f + 0.4f * k;
        look.scale = kStartScale + (kEndScale - kStartScale) * k;
    } else if (m_state == STATE_HOLDING || m_state == STATE_FADING) {
        look.dim = 1.0f;
        // The fade lasts one second: 0.25 s past the duration the opacity is 0.75. Update ends the
        // fade once that second is over, so the value stays at or above 0.
        look.opacity = m_state == STATE_HOLDING ? 1.0f : 1.0f - (m_elapsed - m_duration);
        look.scale = kEndScale;
    }
    // In STATE_NONE and STATE_FINISHED the defaults remain: no dim, no opacity, and the start
    // scale.
    return look;
}

void InvCompleteScreen::Render() {
    if (!IsRunning()) {
        return;
    }
    const Look look = GetLook();
    const float width = static_cast<float>(dialogs::ScreenWidth());
    const float height = static_cast<float>(dialogs::ScreenHeight());
    if (m_resources != nullptr) {
        aGDI* gdi = m_resources->GetGDI();
        // The GDI colour is saved and restored so that later drawing keeps its own colour.
        const uint32_t colour = gdi->m_color;
        // Only the top byte is set, so the overlay is black with the dim as its opacity.
        gdi->m_color = static_cast<uint32_t>(c_colorByte(look.dim * 255.0f)) << 24;
        gdi->drawRect(0.0f, 0.0f, width, height, true);
        gdi->m_color = colour;
    }
    if (m_particles != nullptr) {
        m_particles->Render();
    }
    if (m_picture != nullptr) {
        // The picture is scaled and centred. For example, a 400-wide picture at scale 1.8 is 720
        // wide and on a 1024-wide screen starts at x 152.
        const float w = static_cast<float>(m_picture->GetWidth()) * look.scale;
        const float h = static_cast<float>(m_picture->GetHeight()) * look.scale;
        const aVector2 position{(width - w) * 0.5f, (height - h) * 0.5f};
        const aVector2 scale{look.scale, look.scale};
        // White with the look's opacity, so the picture keeps its own colours.
        const uint32_t colour = static_cast<uint32_t>(c_colorByte(look.opacity * 255.0f)) << 24 | 0x00FFFFFFu;
        m_picture->DrawWhole(position, colour, &scale);
    }
}

void InvCompleteScreen::Stop() {
    // Only the state changes; the jingle and the darkening are left as they are.
    if (IsRunning()) {
        m_state = STATE_FINISHED;
    }
}
