#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace platform {

// Window messages, numbered as the engine has always numbered them.
enum : uint32_t {
    WM_NULL = 0x0000,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_ENTERMENULOOP = 0x0211,
    WM_EXITMENULOOP = 0x0212,
    WM_ENTERSIZEMOVE = 0x0231,
    WM_EXITSIZEMOVE = 0x0232,
    WM_APP_RAISE = 0x8001,  // another start asked this instance to come to the front
};

enum : uintptr_t {
    SIZE_RESTORED = 0,
    SIZE_MINIMIZED = 1,
    SIZE_MAXIMIZED = 2,
    SC_KEYMENU = 0xF100,
    SC_SCREENSAVE = 0xF140,
    SC_MONITORPOWER = 0xF170,
};

struct Message {
    uint32_t message = WM_NULL;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Where the frame loop takes its messages from.
class EventSource {
public:
    virtual ~EventSource() = default;
    // Takes a waiting message without blocking; false when none waits.
    virtual bool peek(Message& out) = 0;
    // Blocks until a message arrives.
    virtual void wait(Message& out) = 0;
    // Queues a message for this thread.
    virtual void post(const Message& message) = 0;
};

// Messages from SDL's event queue: quit and window close, focus, expose, maximise; plus posted ones.
class SdlEventSource : public EventSource {
public:
    // Sees every SDL event before it is translated (the input source reads keys and mouse here).
    using RawHook = void (*)(const void* sdlEvent, void* user);

    SdlEventSource();
    ~SdlEventSource() override;

    bool peek(Message& out) override;
    void wait(Message& out) override;
    void post(const Message& message) override;

    void addRawHook(RawHook hook, void* user);
    void removeRawHook(RawHook hook, void* user);

private:
    bool takePosted(Message& out);
    bool translate(const void* sdlEvent, Message& out);

    std::deque<Message> m_posted;
    std::vector<std::pair<RawHook, void*>> m_hooks;
    bool m_ready = false;
};

// A queue filled by hand, for tests and tools.
class QueueEventSource : public EventSource {
public:
    bool peek(Message& out) override;
    void wait(Message& out) override;
    void post(const Message& message) override { m_queue.push_back(message); }

private:
    std::deque<Message> m_queue;
};

}  // namespace platform
