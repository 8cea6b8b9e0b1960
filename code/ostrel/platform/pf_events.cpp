#include "platform/pf_events.h"

#include <SDL.h>

#include <algorithm>

#include "platform/pf_instance.h"
#include "platform/pf_window_system.h"

namespace platform {

SdlEventSource::SdlEventSource() {
    // Counted by the library: a source holds the event loop for as long as it lives and gives back
    // only its own hold, whether the video (which holds it too) came first or not.
    m_ready = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    // The windowing system's own events tell a window destroyed from outside.
    if (m_ready) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

SdlEventSource::~SdlEventSource() {
    if (m_ready) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
}

void SdlEventSource::addRawHook(RawHook hook, void* user) {
    m_hooks.emplace_back(hook, user);
}

void SdlEventSource::removeRawHook(RawHook hook, void* user) {
    std::erase(m_hooks, std::make_pair(hook, user));
}

void SdlEventSource::post(const Message& message) {
    m_posted.push_back(message);
}

bool SdlEventSource::takePosted(Message& out) {
    if (takeSystemWindowLost()) {
        out = Message{WM_DESTROY, 0, 0};
        return true;
    }
    if (consumeRaiseRequest()) {
        out = Message{WM_APP_RAISE, 0, 0};
        return true;
    }
    if (m_posted.empty()) {
        return false;
    }
    out = m_posted.front();
    m_posted.pop_front();
    return true;
}

bool SdlEventSource::translate(const void* sdlEvent, Message& out) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    for (const auto& [hook, user] : m_hooks) {
        hook(&e, user);
    }
    switch (e.type) {
        case SDL_QUIT:
            out = Message{WM_CLOSE, 0, 0};
            return true;
        case SDL_MOUSEMOTION:
            out = Message{WM_MOUSEMOVE, 0, 0};
            return true;
        case SDL_SYSWMEVENT:
            // The window destroyed from outside: handled as a close, and nothing more is drawn.
            if (!isSystemWindowDestroyed(&e)) return false;
            out = Message{WM_DESTROY, 0, 0};
            return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    out = Message{WM_CLOSE, 0, 0};
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    out = Message{WM_ACTIVATEAPP, 1, 0};
                    return true;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out = Message{WM_ACTIVATEAPP, 0, 0};
                    return true;
                case SDL_WINDOWEVENT_EXPOSED:
                    out = Message{WM_PAINT, 0, 0};
                    return true;
                case SDL_WINDOWEVENT_MAXIMIZED:
                    out = Message{WM_SIZE, SIZE_MAXIMIZED, 0};
                    return true;
                case SDL_WINDOWEVENT_MINIMIZED:
                    out = Message{WM_SIZE, SIZE_MINIMIZED, 0};
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
}

bool SdlEventSource::peek(Message& out) {
    if (takePosted(out)) {
        return true;
    }
    if (!m_ready) {
        return false;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        if (translate(&e, out)) {
            return true;
        }
    }
    return false;
}

void SdlEventSource::wait(Message& out) {
    for (;;) {
        if (takePosted(out)) {
            return;
        }
        SDL_Event e;
        // A short timeout lets a raise request from another start wake the wait.
        if (!m_ready) {
            SDL_Delay(100);
            continue;
        }
        if (SDL_WaitEventTimeout(&e, 100) != 0 && translate(&e, out)) {
            return;
        }
    }
}

bool QueueEventSource::peek(Message& out) {
    if (m_queue.empty()) {
        return false;
    }
    out = m_queue.front();
    m_queue.pop_front();
    return true;
}

void QueueEventSource::wait(Message& out) {
    // Nothing can arrive later: an empty queue ends the loop instead of hanging.
    if (!peek(out)) {
        out = Message{WM_QUIT, 0, 0};
    }
}

}  // namespace platform
