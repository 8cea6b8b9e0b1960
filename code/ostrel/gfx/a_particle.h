#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "util/a_log.h"
#include "geom/a_rect.h"

namespace platform {
struct QuadVertex;
}
class aImage;
class aImageManager;

// One particle, owned by its system and recycled through the system's free list.
struct aParticle {
    float birthTime = 0.0f;  // the system's clock when it was emitted
    float life = 0.0f;       // seconds
    aVector2 origin;         // the centre of the radial and tangential accelerations
    aVector2 direction;      // unit vector: the emission direction, then origin -> particle
    float wind = 0.0f;
    float gravity = 0.0f;
    float tangentialAcc = 0.0f;
    float radialAcc = 0.0f;
    bool spinByDir = false;
    float colorDelta[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // red, green, blue, alpha per second
    float rotationSpeed = 0.0f;                      // radians per second
    float sizeDelta = 0.0f;                          // per second
    aVector2 velocity;                               // pixels per second
    aVector2 position;                               // screen pixels
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};       // red, green, blue, alpha, not clamped
    float rotation = 0.0f;
    float size = 1.0f;  // scale of the texture rectangle
    aParticle* next = nullptr;
};

// The settings of a ".psys" file.
struct aParticleSettings {
    int32_t maxParticles = 100;
    int32_t emitPerSec = 30;
    int32_t fps = 0;  // steps per second; 0: the system never advances
    std::string textureName;
    int32_t blendMode = 0;
    int32_t emitterType = 0;  // 0 ring (and any other value), 1 rectangle, 2 line
    float emitterSize[2] = {0.0f, 0.0f};
    float emitterAngle = 0.0f;
    float emitterLife = -1.0f;  // < 0 for ever, 0 bursts
    bool spinByDir = false;
    float colorStart[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // red, green, blue, alpha
    float colorEnd[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float colorVariation = 0.0f;
    float alphaVariation = 0.0f;
    float spin[3] = {0.0f, 0.0f, 0.0f};  // start, end, variation
    float size[3] = {1.0f, 0.0f, 0.0f};  // start, end, variation
    float particleLife[2] = {2.0f, 3.0f};
    float gravity[2] = {0.0f, 0.0f};
    float wind[2] = {0.0f, 0.0f};
    float radialAcc[2] = {0.0f, 0.0f};
    float tangentialAcc[2] = {0.0f, 0.0f};
    float velocity[2] = {30.0f, 50.0f};
    float spread[2] = {0.0f, 6.2831855f};
    bool spreadRelative = false;
};

// A 2D particle emitter: textured, coloured, turning and scaling quads spawned from a point, a
// ring, a rectangle or a line, moved in fixed simulation steps and drawn with one indexed draw
// call. The particle manager keeps one prototype per ".psys" file; users make their own systems
// from a prototype and drive those.
//
// All systems draw through the render device's shared quad buffers, made by the first system and
// released by the last. A system holds at most MAX_LIVE particles.
class aParticleSystem {
public:
    static constexpr uint32_t MAX_LIVE = 1000;
    static constexpr int32_t MAX_FPS = 1000;
    static constexpr std::size_t MAX_TEXTURE_NAME = 100;

    // Defaults only (no file).
    aParticleSystem();
    // A system with the settings and texture of the prototype (not its particles or clock).
    explicit aParticleSystem(const aParticleSystem& prototype);
    ~aParticleSystem();
    aParticleSystem& operator=(const aParticleSystem&) = delete;

    // Defaults, then the ".psys" file; the texture from the image manager's list when a manager is
    // given. A file that cannot be read leaves the defaults.
    void Load(const char* path, aImageManager* imageManager, const char* imageList);
    // The same from a text in memory.
    void LoadFromMemory(const char* text, std::size_t length, aImageManager* imageManager, const char* imageList);

    // Every setting, the bounds-wanted flag and the texture of the other; the live particles are
    // recycled. The clock, the running flag and the positions stay.
    void CopySettings(const aParticleSystem& other);
    // Keeps a copy of the image (none: the system draws nothing); the rectangle defaults to the
    // whole image.
    void SetTexture(const aImage* image, const aRect* rect = nullptr);

    // Advances in fixed steps of 1 / fps; the remainder carries over.
    void Update(float dt);
    // Bursts emit_per_sec particles when emitter_life is 0, otherwise starts continuous emission.
    void Fire();
    void FireAt(const aVector2& point);
    void Stop() { m_running = false; }
    // Recycles every particle, sets the clock to 0 and stops.
    void KillAll();
    // Moves the emitter; the particles stay where they are.
    void SetPosition(const aVector2& point);
    // Moves the emitter and every particle with it.
    void MoveAll(const aVector2& point);
    void MoveTo(const aVector2& point) { MoveAll(point); }
    void SetAlpha(float alpha) { m_alpha = alpha; }
    // Zoom: multiplies the first "emitter_size" value by rx and the second by ry, the "size" values
    // (start, end, variation) and the "particle_life" values by rx, and every live particle's life,
    // size change per second and size by rx.
    void ScaleSizes(float rx, float ry);
    void Render();

    void SetBoundsWanted(bool wanted) { m_boundsWanted = wanted; }
    bool IsBoundsWanted() const { return m_boundsWanted; }
    const aRect& GetBounds() const { return m_bounds; }
    uint32_t GetLiveCount() const { return m_liveCount; }
    bool IsRunning() const { return m_running; }
    float GetClock() const { return m_clock; }
    const aVector2& GetPosition() const { return m_position; }
    const aParticleSettings& GetSettings() const { return m_settings; }
    // The "emitter_size" values and the "emit_per_sec" rate, set directly (owners that size the
    // emitter to what they cover).
    void SetEmitterSize(float width, float height) {
        m_settings.emitterSize[0] = width;
        m_settings.emitterSize[1] = height;
    }
    void SetEmitPerSec(int32_t rate) { m_settings.emitPerSec = rate; }
    const aImage* GetTexture() const { return m_texture.get(); }
    const aRect& GetTextureRect() const { return m_textureRect; }
    // The live particles, newest first.
    const aParticle* GetFirstParticle() const { return m_live; }

    // The four vertices of one particle: corners top-left, top-right, bottom-left, bottom-right of
    // the half extents turned by its rotation and scaled by its size, with the texture coordinates
    // (left, top, right, bottom) and its colour, the alpha times alphaFactor.
    static void FillQuad(const aParticle& particle, float halfWidth, float halfHeight, const float texCoords[4],
                         float alphaFactor, platform::QuadVertex* out);
    // A colour channel as a byte: 255 at 1 or more, 0 at 0 or less (and for NaN), else
    // trunc(v * 255 + 0.5).
    static uint8_t ColorByte(float value);

private:
    void Reset();
    void ApplyLine(const std::string& line);
    void Emit(int32_t count);
    void Step(float dt);
    void RecycleAll();
    void AcquireBuffers();
    uint32_t Cap() const;
    // Makes the particles the system can have alive at once, so that emitting takes them from the
    // free list and a running system allocates nothing.
    void FillPool();

    aParticle* m_live = nullptr;
    aParticle* m_free = nullptr;
    float m_clock = 0.0f;
    float m_lastEmission = 0.0f;
    float m_emissionStart = 0.0f;
    float m_accumulator = 0.0f;
    uint32_t m_liveCount = 0;
    uint32_t m_pooled = 0;  // particles made, alive or free
    bool m_running = false;
    aVector2 m_previous;
    aVector2 m_position;
    bool m_boundsWanted = false;
    aRect m_bounds;
    float m_alpha = 1.0f;
    float m_texCoords[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // left, top, right, bottom
    std::unique_ptr<aImage> m_texture;
    aRect m_textureRect;
    aParticleSettings m_settings;
    bool m_hasBuffers = false;  // this system holds a share of the quad buffers
};
