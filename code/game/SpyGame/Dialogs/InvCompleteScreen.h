#pragma once

#include <cstdint>
#include <memory>

class aImage;
class aParticleSystem;
class aSound;
class CResManager;

// The short finale shown when an investigation is solved or the game ends: the screen darkens, a
// particle burst starts from the centre and a picture ("Investigation_complete", or "The_end" at
// the end of the game) grows out of the middle while the jingle "investigation_completed" plays,
// holds, and fades out. Not a dialog: the in-game interface updates it and draws it after the GUI.
//
// The sequence is timed on the jingle's length: growing for the first half, holding until its
// end, fading for one more second. Without a jingle, or with one that has no length (a file that
// would not decode), it is timed on kDefaultDuration. A missing picture or particle system leaves
// only that part out.
class InvCompleteScreen {
public:
    enum : int32_t { STATE_NONE = 0, STATE_GROWING = 1, STATE_HOLDING = 2, STATE_FADING = 3, STATE_FINISHED = 4 };
    // Seconds the sequence is timed on without its jingle.
    static constexpr float kDefaultDuration = 7.0f;
    // The picture's scale on both axes when it starts growing and from the middle of the jingle.
    static constexpr float kStartScale = 0.5f;
    static constexpr float kEndScale = 1.8f;
    // Seconds the particles are run ahead when the sequence starts.
    static constexpr float kParticleLead = 0.4f;

    InvCompleteScreen();
    ~InvCompleteScreen();
    InvCompleteScreen(const InvCompleteScreen&) = delete;
    InvCompleteScreen& operator=(const InvCompleteScreen&) = delete;

    // Takes the jingle and makes the screen's own particle system; finished (state 4) afterwards.
    void Init();
    // Starts the sequence over (does nothing before Init): every sound and the music stop, the
    // jingle plays.
    void Show(bool endOfGame);
    // Moves at most one step on per call.
    void Update(float seconds);
    // The dim, the particles and the picture, in states 1 to 3.
    void Render();
    bool IsRunning() const { return m_state >= STATE_GROWING && m_state <= STATE_FADING; }
    // Ends a running sequence at once, without its fade.
    void Stop();

    int32_t GetState() const { return m_state; }
    bool IsEndOfGame() const { return m_endOfGame; }
    float GetDuration() const { return m_duration; }
    float GetElapsed() const { return m_elapsed; }
    const aImage* GetPicture() const { return m_picture; }
    const aParticleSystem* GetParticles() const { return m_particles.get(); }

    // What Render draws in the current state: the overlay's opacity, the picture's opacity and its
    // scale on both axes.
    struct Look {
        float dim = 0.0f;
        float opacity = 0.0f;
        float scale = kStartScale;
    };
    Look GetLook() const;

private:
    int32_t m_state = STATE_NONE;
    CResManager* m_resources = nullptr;
    aImage* m_picture = nullptr;
    aSound* m_jingle = nullptr;
    std::unique_ptr<aParticleSystem> m_particles;
    float m_duration = kDefaultDuration;
    float m_elapsed = 0.0f;
    bool m_endOfGame = false;
};
