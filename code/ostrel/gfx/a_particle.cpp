/*
 * Runs particle systems: settings lines are parsed into aParticleSettings, particles are emitted
 * into a singly linked live list and recycled through a free list, advanced in fixed time steps,
 * and drawn as textured quads. Update turns frame time into calls of Step, and Step ages, moves,
 * bounds and emits particles. Every system shares one set of quad buffers on one render device,
 * tracked by g_systemCount and g_bufferDevice: the first system constructed creates them and the
 * last one destroyed releases them. The usual order is Load or LoadFromMemory, then Fire or
 * FireAt, then Update each frame followed by Render.
 */
#include "gfx/a_particle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "a_application.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "platform/pf_render_device.h"
#include "util/a_random.h"
#include "util/a_string.h"
#include "util/a_string_list.h"

namespace {

// The quad buffers shared by every system: the device they were made on (null while there are
// none) and the number of live systems.
uint32_t g_systemCount = 0;
// If buffer creation failed this stays null, and Render then draws nothing for every system.
platform::RenderDevice* g_bufferDevice = nullptr;

platform::RenderDevice* currentDevice() {
    // This is null when there is no application, no graph server or no device.
    aGraphServer* server = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    return server != nullptr ? server->getDevice() : nullptr;
}

// Maps the failing step to its log phrase. None, and any value not listed, give "Buffer".
const char* bufferStep(platform::QuadBufferError error) {
    switch (error) {
        case platform::QuadBufferError::VertexCreate:
            return "Vertex buffer creation";
        case platform::QuadBufferError::VertexLock:
            return "Vertex buffer lock";
        case platform::QuadBufferError::VertexUnlock:
            return "Vertex buffer unlock";
        case platform::QuadBufferError::IndexCreate:
            return "Index buffer creation";
        case platform::QuadBufferError::IndexLock:
            return "Index buffer lock";
        case platform::QuadBufferError::IndexUnlock:
            return "Index buffer unlock";
        case platform::QuadBufferError::None:
            break;
    }
    return "Buffer";
}

// Reads the values of a settings line the way the C library's scanf reads "%*s %d %f %x %s":
// each value after optional blanks, the first value that does not read ends the line.
class ValueReader {
public:
    // The reader keeps a pointer into line's characters, so the string must outlive the reader and
    // stay unchanged while it is read.
    explicit ValueReader(const std::string& line) : m_p(line.c_str()) {}

    // The next word (a run of non-blank characters), at most max characters of it.
    bool Word(std::string& out, std::size_t max = std::string::npos) {
        SkipBlanks();
        const char* start = m_p;
        while (*m_p != '\0' && !IsBlank(*m_p)) ++m_p;
        if (m_p == start) return false;
        // The position still moves past the whole word when it is cut. For example, with max 3 the
        // word "abcdef" gives "abc".
        out.assign(start, std::min(static_cast<std::size_t>(m_p - start), max));
        return true;
    }
    bool SkipWord() {
        std::string ignored;
        return Word(ignored);
    }
    // A decimal integer; values beyond 32 bits are held at the nearest end.
    bool Int(int32_t& out) {
        long long v = 0;
        const std::size_t used = string_readLong(m_p, v);
        // When nothing is read the position does not move, so a later read starts at the same
        // place.
        if (used == 0) return false;
        m_p += used;
        // Example: 5000000000 is stored as INT32_MAX and -5000000000 as INT32_MIN.
        out = v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
        return true;
    }
    // A hexadecimal value (an optional 0x), its low 32 bits. scanf's "%x" keeps the low bits of a
    // value too large for its field; string_hexToUInt, the runtime's strtoul, saturates instead.
    bool Hex(uint32_t& out) {
        SkipBlanks();
        char* end = nullptr;
        // strtoull accepts the optional 0x itself. Example: 0x1FFFFFFFF keeps its low 32 bits,
        // 0xFFFFFFFF.
        const unsigned long long v = std::strtoull(m_p, &end, 16);
        if (end == m_p) return false;
        m_p = end;
        out = static_cast<uint32_t>(v);
        return true;
    }
    // A finite float; infinities and NaN read as no value.
    bool Float(float& out) {
        const std::size_t used = string_readFloat(m_p, out);
        m_p += used;
        return used != 0;
    }
    bool Floats(float* out, int count) {
        for (int i = 0; i < count; ++i) {
            // This stops at the first value that does not read. Elements before it are already
            // written, and later ones keep their old values.
            if (!Float(out[i])) return false;
        }
        return true;
    }

private:
    // Unlike the image list parser, line breaks and other C whitespace count as blanks here.
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    void SkipBlanks() {
        while (IsBlank(*m_p)) ++m_p;
    }

    const char* m_p;
};

void argbToFloats(uint32_t argb, float* rgba) {
    // The bytes are laid out as alpha in bits 24 to 31, then red, green and blue. Example:
    // 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128/255, about 0.502.
    rgba[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    rgba[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    rgba[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    rgba[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// a + rand() * (b - a) / 32767 on the engine's 15-bit generator.
float rnd(float a, float b) {
    // A draw of 0 gives a and a draw of 32767 gives b. Example: rnd(2, 4) with a draw of 16383
    // gives about 3.0.
    return a + static_cast<float>(a_rand()) * (b - a) / 32767.0f;
}
float frac(float v) {
    // A value from 0 to v, used as an interpolation factor: a variation of 0 always gives 0, so
    // the start value is used.
    return static_cast<float>(a_rand()) * v / 32767.0f;
}

// Truncation towards zero that holds out-of-range values at the ends (NaN gives 0).
int32_t truncInt(float v) {
    // Only NaN compares unequal to itself. 2147483520 is the largest float below 2^31, so values
    // from there up give INT32_MAX.
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}
int16_t truncShort(float v) {
    return static_cast<int16_t>(truncInt(v));
}

}  // namespace

// Every constructor counts the system in AcquireBuffers, so each destructor's decrement has a
// matching increment.
aParticleSystem::aParticleSystem() {
    AcquireBuffers();
}

// Only the settings and texture are copied, not particles. CopySettings keeps this system's own
// texture name, which is empty here.
aParticleSystem::aParticleSystem(const aParticleSystem& prototype) {
    AcquireBuffers();
    CopySettings(prototype);
}

aParticleSystem::~aParticleSystem() {
    // Both lists own their particles, so free-list particles are deleted here too.
    for (aParticle* list : {m_live, m_free}) {
        while (list != nullptr) {
            aParticle* next = list->next;
            delete list;
            list = next;
        }
    }
    m_texture.reset();
    // Only the last live system releases the buffers. The device is forgotten even when it is no
    // longer the server's.
    if (g_systemCount > 0 && --g_systemCount == 0 && g_bufferDevice != nullptr) {
        // Only the device they were made on, and only while it is still the server's.
        if (currentDevice() == g_bufferDevice) g_bufferDevice->releaseQuadBuffers();
        g_bufferDevice = nullptr;
    }
}

void aParticleSystem::AcquireBuffers() {
    // Only the first live system creates the buffers. If creation fails, no later system retries
    // until the count drops back to zero.
    if (g_systemCount++ != 0) return;
    g_bufferDevice = nullptr;
    platform::RenderDevice* device = currentDevice();
    if (device == nullptr) {
        log_printf("aParticleSystem. Vertex buffer creation failed (%s)", "no render device");
        return;
    }
    const platform::QuadBufferError error = device->createQuadBuffers();
    if (error != platform::QuadBufferError::None) {
        log_printf("aParticleSystem. %s failed (%s)", bufferStep(error), device->lastError());
        return;
    }
    g_bufferDevice = device;
}

uint32_t aParticleSystem::Cap() const {
    // A negative maxParticles becomes a huge unsigned value, so it is held at MAX_LIVE. Example:
    // -1 becomes 4294967295 and then MAX_LIVE.
    const auto cap = static_cast<uint32_t>(m_settings.maxParticles);
    return cap < MAX_LIVE ? cap : MAX_LIVE;
}

void aParticleSystem::Reset() {
    m_settings = aParticleSettings();
    SetTexture(nullptr);
}

// The texture is looked up only after every line is applied, so the last texture line wins. A
// missing image is logged by GetImage, and the system is left without a texture.
void aParticleSystem::Load(const char* path, aImageManager* imageManager, const char* imageList) {
    Reset();
    aStringList lines;
    lines.LoadFile(path != nullptr ? path : "");
    for (const std::string& line : lines.lines()) {
        ApplyLine(line);
    }
    if (m_settings.textureName.empty() || imageManager == nullptr) return;
    SetTexture(imageManager->GetImage(m_settings.textureName.c_str(), imageList != nullptr ? imageList : ""));
}

void aParticleSystem::LoadFromMemory(const char* text, std::size_t length, aImageManager* imageManager,
                                     const char* imageList) {
    Reset();
    aStringList lines;
    if (text != nullptr) lines.ParseText(text, length);
    for (const std::string& line : lines.lines()) {
        ApplyLine(line);
    }
    if (m_settings.textureName.empty() || imageManager == nullptr) return;
    SetTexture(imageManager->GetImage(m_settings.textureName.c_str(), imageList != nullptr ? imageList : ""));
}

// The key is read by one reader, and a second reader walks the line again from its start and skips
// the key. Unknown keys are ignored. A value that does not read leaves its field as it was.
void aParticleSystem::ApplyLine(const std::string& line) {
    ValueReader head(line);
    std::string key;
    if (!head.Word(key)) return;
    ValueReader r(line);
    r.SkipWord();
    aParticleSettings& s = m_settings;
    if (key == "max_particles") {
        r.Int(s.maxParticles);
    } else if (key == "fps") {
        int32_t fps = s.fps;
        // An unreadable fps leaves the old value without logging.
        if (!r.Int(fps)) return;
        // A step count that never ends a frame (negative) or takes the whole frame (huge).
        if (fps < 0) {
            log_printf("aParticleSystem. Value of fps %d is negative, the system does not move", fps);
            fps = 0;
        } else if (fps > MAX_FPS) {
            log_printf("aParticleSystem. Value of fps %d is too large, %d used", fps, MAX_FPS);
            fps = MAX_FPS;
        }
        s.fps = fps;
    } else if (key == "emitter_type") {
        r.Int(s.emitterType);
    } else if (key == "emitter_life") {
        r.Float(s.emitterLife);
    } else if (key == "emitter_size") {
        r.Floats(s.emitterSize, 2);
    } else if (key == "emitter_angle") {
        r.Float(s.emitterAngle);
    } else if (key == "emit_per_sec") {
        r.Int(s.emitPerSec);
    } else if (key == "blend_mode") {
        r.Int(s.blendMode);
    } else if (key == "spread") {
        r.Floats(s.spread, 2);
    } else if (key == "spread_relative") {
        int32_t v = 0;
        // Any nonzero integer turns the flag on, and a readable 0 turns it off.
        if (r.Int(v)) s.spreadRelative = v != 0;
    } else if (key == "spin_by_dir") {
        int32_t v = 0;
        if (r.Int(v)) s.spinByDir = v != 0;
    } else if (key == "particle_life") {
        r.Floats(s.particleLife, 2);
    } else if (key == "gravity") {
        r.Floats(s.gravity, 2);
    } else if (key == "wind") {
        r.Floats(s.wind, 2);
    } else if (key == "radial_acc") {
        r.Floats(s.radialAcc, 2);
    } else if (key == "tangential_acc") {
        r.Floats(s.tangentialAcc, 2);
    } else if (key == "velocity") {
        r.Floats(s.velocity, 2);
    } else if (key == "spin") {
        r.Floats(s.spin, 3);
    } else if (key == "size") {
        r.Floats(s.size, 3);
    } else if (key == "color") {
        uint32_t argb = 0;
        // The four color values are read in order, and the first one that fails stops the line.
        // Parts already read stay applied, so a single hex value changes only colorStart.
        if (!r.Hex(argb)) return;
        argbToFloats(argb, s.colorStart);
        if (!r.Hex(argb)) return;
        argbToFloats(argb, s.colorEnd);
        if (!r.Float(s.colorVariation)) return;
        r.Float(s.alphaVariation);
    } else if (key == "texture") {
        // The texture name is cut to MAX_TEXTURE_NAME characters.
        r.Word(s.textureName, MAX_TEXTURE_NAME);
    }
}

// This system keeps its own texture name but takes the other system's texture image and rectangle.
// Its live particles are recycled, so no particle is left holding rates from the old settings.
// Copying from itself does nothing.
void aParticleSystem::CopySettings(const aParticleSystem& other) {
    if (&other == this) return;
    std::string ownName = std::move(m_settings.textureName);
    m_settings = other.m_settings;
    m_settings.textureName = std::move(ownName);
    m_boundsWanted = other.m_boundsWanted;
    SetTexture(other.m_texture.get(), &other.m_textureRect);
    RecycleAll();
}

// The image is copied into an aImage owned by this system. A null rect means the whole image. The
// texture coordinates divide by the texture slot's size, which may differ from the image's size.
// Example: x 32 and width 32 on a 128-wide texture give u from 0.25 to 0.5. Without a usable slot
// the coordinates stay 0 to 1.
void aParticleSystem::SetTexture(const aImage* image, const aRect* rect) {
    m_texture.reset();
    m_textureRect = aRect();
    m_texCoords[0] = m_texCoords[1] = 0.0f;
    m_texCoords[2] = m_texCoords[3] = 1.0f;
    if (image == nullptr) return;
    m_texture = std::make_unique<aImage>(*image);
    if (rect != nullptr) {
        m_textureRect = *rect;
    } else {
        m_textureRect.Set(0, 0, static_cast<uint16_t>(m_texture->GetWidth()),
                          static_cast<uint16_t>(m_texture->GetHeight()));
    }
    const aImage::TextureSlot* slot = m_texture->GetCurrentSlot();
    if (slot == nullptr || slot->texture == nullptr || slot->texture->width <= 0 || slot->texture->height <= 0) {
        return;
    }
    const float w = static_cast<float>(slot->texture->width), h = static_cast<float>(slot->texture->height);
    m_texCoords[0] = static_cast<float>(m_textureRect.x) / w;
    m_texCoords[1] = static_cast<float>(m_textureRect.y) / h;
    m_texCoords[2] = static_cast<float>(m_textureRect.x + m_textureRect.width) / w;
    m_texCoords[3] = static_cast<float>(m_textureRect.y + m_textureRect.height) / h;
}

// Particles are moved to the free list and not deleted, so m_pooled does not change.
void aParticleSystem::RecycleAll() {
    while (m_live != nullptr) {
        aParticle* p = m_live;
        m_live = p->next;
        p->next = m_free;
        m_free = p;
    }
    m_liveCount = 0;
}

void aParticleSystem::Emit(int32_t count) {
    const uint32_t cap = Cap();
    const aParticleSettings& s = m_settings;
    float baseAngle = 0.0f;
    if (s.spreadRelative) {
        // The angle is the direction of the system's movement since the last step, turned by pi,
        // so the spread is measured from the opposite of that movement.
        baseAngle = std::atan2(m_position.y - m_previous.y, m_position.x - m_previous.x) + 3.1415927f;
    }
    float c = 1.0f, sn = 0.0f;
    if (s.emitterType != 0) {
        c = std::cos(s.emitterAngle);
        sn = std::sin(s.emitterAngle);
    }
    // Emission stops at the cap even when more particles are due. A particle is taken from the
    // free list when one is there, and otherwise allocated and counted in m_pooled.
    for (int32_t i = 0; i < count && m_liveCount < cap; ++i) {
        aParticle* p = m_free;
        if (p != nullptr) {
            m_free = p->next;
        } else {
            p = new aParticle;
            ++m_pooled;
        }
        p->next = m_live;
        m_live = p;
        p->birthTime = m_clock;

        p->life = rnd(s.particleLife[0], s.particleLife[1]);
        p->radialAcc = rnd(s.radialAcc[0], s.radialAcc[1]);
        p->tangentialAcc = rnd(s.tangentialAcc[0], s.tangentialAcc[1]);
        p->wind = rnd(s.wind[0], s.wind[1]);
        p->gravity = rnd(s.gravity[0], s.gravity[1]);
        // A particle of no life goes at the next step; its rates never apply.
        const float life = p->life;
        // Each rate is the change needed to reach the end value at the end of life. Example: size
        // 1 to 3 with t 0.5 gives size 2, and with life 2 that gives sizeDelta 0.5 per second.
        const auto perLife = [life](float change) { return life != 0.0f ? change / life : 0.0f; };

        float t = frac(s.size[2]);
        p->size = s.size[0] + (s.size[1] - s.size[0]) * t;
        p->sizeDelta = perLife(s.size[1] - p->size);

        t = frac(s.colorVariation);
        for (int k = 0; k < 3; ++k) p->color[k] = s.colorStart[k] + (s.colorEnd[k] - s.colorStart[k]) * t;
        const float t2 = frac(s.alphaVariation);
        p->color[3] = s.colorStart[3] + (s.colorEnd[3] - s.colorStart[3]) * t2;
        for (int k = 0; k < 4; ++k) p->colorDelta[k] = perLife(s.colorEnd[k] - p->color[k]);

        const float angle = rnd(s.spread[0], s.spread[1]) + baseAngle;
        p->direction = {std::cos(angle), std::sin(angle)};
        const float speed = rnd(s.velocity[0], s.velocity[1]);
        p->velocity = {p->direction.x * speed, p->direction.y * speed};

        p->spinByDir = s.spinByDir;
        if (p->spinByDir) {
            p->rotation = std::atan2(p->direction.y, p->direction.x);
        } else {
            p->rotation = s.spin[0] + (s.spin[1] - s.spin[0]) * frac(s.spin[2]);
        }
        // For spinByDir particles this rate is stored but never used, because Step sets rotation
        // from the velocity.
        p->rotationSpeed = perLife(s.spin[1] - p->rotation);

        const float a = s.emitterSize[0], b = s.emitterSize[1];
        // Type 1 places the particle in a rectangle of half sizes a and b turned by emitterAngle.
        // Type 2 places it on a segment from -a to b along that angle. Any other type places it on
        // a ring of radius a to b along its direction, with the system position as origin.
        if (s.emitterType == 1) {
            const float u = rnd(-a, a), v = rnd(-b, b);
            p->position = {m_position.x - u * c + v * sn, m_position.y - u * sn - v * c};
            p->origin = p->position;
        } else if (s.emitterType == 2) {
            const float u = rnd(-a, b);
            p->position = {m_position.x + u * c, m_position.y + u * sn};
            p->origin = p->position;
        } else {
            const float r = rnd(a, b);
            p->position = {m_position.x + p->direction.x * r, m_position.y + p->direction.y * r};
            p->origin = m_position;
        }
        ++m_liveCount;
    }
}

// Expired particles are unlinked first through the pointer to their link, so no previous pointer
// is needed. Radial acceleration pushes along the direction and tangential acceleration pushes at
// 90 degrees to it. Wind acts on x and gravity on y.
void aParticleSystem::Step(float dt) {
    // The maximum starts at the smallest positive float: the box always reaches to 0.
    float minX = FLT_MAX, minY = FLT_MAX, maxX = FLT_MIN, maxY = FLT_MIN;
    aParticle** link = &m_live;
    while (aParticle* p = *link) {
        if (p->life <= m_clock - p->birthTime) {
            *link = p->next;
            p->next = m_free;
            m_free = p;
            --m_liveCount;
            continue;
        }
        p->velocity.x += p->direction.x * p->radialAcc * dt;
        p->velocity.y += p->direction.y * p->radialAcc * dt;
        p->velocity.x += -p->direction.y * p->tangentialAcc * dt;
        p->velocity.y += p->direction.x * p->tangentialAcc * dt;
        p->velocity.x += p->wind * dt;
        p->velocity.y += p->gravity * dt;
        for (int k = 0; k < 4; ++k) p->color[k] += p->colorDelta[k] * dt;
        p->size += p->sizeDelta * dt;
        p->position.x += p->velocity.x * dt;
        p->position.y += p->velocity.y * dt;
        const float dx = p->position.x - p->origin.x, dy = p->position.y - p->origin.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // The direction is recomputed from origin to position, so radial acceleration keeps
        // pointing away from the origin. At zero distance the old direction is kept.
        if (length != 0.0f) p->direction = {dx / length, dy / length};
        if (p->spinByDir) {
            p->rotation = std::atan2(p->velocity.y, p->velocity.x);
        } else {
            p->rotation += p->rotationSpeed * dt;
        }
        if (m_boundsWanted) {
            minX = std::fmin(minX, p->position.x);
            minY = std::fmin(minY, p->position.y);
            maxX = std::fmax(maxX, p->position.x);
            maxY = std::fmax(maxY, p->position.y);
        }
        link = &p->next;
    }
    if (m_boundsWanted && m_liveCount != 0) {
        m_bounds.x = truncShort(minX);
        m_bounds.y = truncShort(minY);
        m_bounds.width = static_cast<uint16_t>(truncShort(maxX - minX));
        m_bounds.height = static_cast<uint16_t>(truncShort(maxY - minY));
    } else {
        m_bounds = aRect();
    }

    const aParticleSettings& s = m_settings;
    if (m_running && s.emitterLife != 0.0f) {
        if (s.emitPerSec == 0) {
            m_lastEmission = m_clock;
        } else {
            // n is the whole number of particles due since the last emission. The mark moves by
            // exactly n over emitPerSec, so the fraction carries over. Example: 30 per second
            // after 0.05 seconds gives 1.5, so n is 1 and about 0.0167 seconds carry.
            const int32_t n = truncInt((m_clock - m_lastEmission) * static_cast<float>(s.emitPerSec));
            m_lastEmission += static_cast<float>(n) / static_cast<float>(s.emitPerSec);
            Emit(n);
        }
        // A negative emitterLife emits until stopped, and a positive one ends emission after that
        // many seconds. A zero emitterLife never emits here, because Fire emits it as a single
        // burst.
        if (s.emitterLife > 0.0f && s.emitterLife <= m_clock - m_emissionStart) Stop();
    }
    m_previous = m_position;
}

void aParticleSystem::Update(float dt) {
    // A nonpositive fps freezes the system and drops any time already gathered.
    if (m_settings.fps <= 0) {
        m_accumulator = 0.0f;
        return;
    }
    // Non-finite time is skipped, so the accumulator stays finite.
    if (!std::isfinite(dt)) return;
    const float step = 1.0f / static_cast<float>(m_settings.fps);
    m_accumulator += dt;
    // Example: fps 50 and dt 0.05 give a step of 0.02, so two steps run and 0.01 carries to the
    // next call.
    while (m_accumulator >= step) {
        m_clock += step;
        Step(step);
        m_accumulator -= step;
    }
}

void aParticleSystem::FillPool() {
    // Particles are allocated ahead up to the cap. m_pooled counts every particle this system has
    // allocated, so nothing is added once it reaches the cap.
    for (const uint32_t cap = Cap(); m_pooled < cap; ++m_pooled) {
        auto* p = new aParticle;
        p->next = m_free;
        m_free = p;
    }
}

void aParticleSystem::Fire() {
    FillPool();
    // With emitterLife 0, Fire emits one burst of emitPerSec particles at once. Otherwise it
    // starts continuous emission, and a Fire while already running does not reset the marks.
    if (m_settings.emitterLife == 0.0f) {
        Emit(m_settings.emitPerSec);
        return;
    }
    if (!m_running) {
        m_running = true;
        m_lastEmission = m_emissionStart = m_clock;
    }
}

void aParticleSystem::FireAt(const aVector2& point) {
    // Setting both points means spreadRelative sees no movement. atan2(0, 0) is 0, so the base
    // angle is pi.
    m_position = m_previous = point;
    Fire();
}

void aParticleSystem::KillAll() {
    RecycleAll();
    // The emission marks are left as they were. That is harmless because m_running is cleared, and
    // the next Fire sets them from the new clock.
    m_clock = 0.0f;
    m_accumulator = 0.0f;
    m_running = false;
    m_bounds = aRect();
}

void aParticleSystem::SetPosition(const aVector2& point) {
    m_previous = m_position;
    // Live particles stay where they are; only new ones start at the new point.
    m_position = point;
}

void aParticleSystem::MoveAll(const aVector2& point) {
    // Every live particle and its origin move by the same offset, so their radial directions keep
    // their meaning.
    const float dx = point.x - m_position.x, dy = point.y - m_position.y;
    for (aParticle* p = m_live; p != nullptr; p = p->next) {
        p->position.x += dx;
        p->position.y += dy;
        p->origin.x += dx;
        p->origin.y += dy;
    }
    m_previous = m_position;
    m_position = point;
}

uint8_t aParticleSystem::ColorByte(float value) {
    // Values are held to 0..1, and NaN fails the test and gives 0. Example: 0.5 gives 128.
    if (value >= 1.0f) return 255;
    if (!(value > 0.0f)) return 0;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

void aParticleSystem::FillQuad(const aParticle& p, float halfWidth, float halfHeight, const float texCoords[4],
                               float alphaFactor, platform::QuadVertex* out) {
    // The corners are offsets of half the texture rectangle, turned by rotation and scaled by
    // size. Their order is -x-y, +x-y, -x+y, +x+y, and the texture coordinates follow the same
    // order.
    const float c = std::cos(p.rotation) * p.size, s = std::sin(p.rotation) * p.size;
    const uint8_t r = ColorByte(p.color[0]), g = ColorByte(p.color[1]), b = ColorByte(p.color[2]);
    const uint8_t a = ColorByte(p.color[3] * alphaFactor);
    const float dx[4] = {-halfWidth, halfWidth, -halfWidth, halfWidth};
    const float dy[4] = {-halfHeight, -halfHeight, halfHeight, halfHeight};
    const float u[4] = {texCoords[0], texCoords[2], texCoords[0], texCoords[2]};
    const float v[4] = {texCoords[1], texCoords[1], texCoords[3], texCoords[3]};
    for (int i = 0; i < 4; ++i) {
        platform::QuadVertex& q = out[i];
        q.x = p.position.x + c * dx[i] - s * dy[i];
        q.y = p.position.y + s * dx[i] + c * dy[i];
        q.b = b;
        q.g = g;
        q.r = r;
        q.a = a;
        q.u = u[i];
        q.v = v[i];
    }
}

void aParticleSystem::Render() {
    // Every early return comes before the buffer lock, so no lock is left open on those paths.
    if (m_texture == nullptr || m_liveCount == 0) return;
    aGraphServer* server = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    platform::RenderDevice* device = server != nullptr ? server->getDevice() : nullptr;
    // Without the shared buffers (or on another device than theirs) nothing is drawn.
    if (device == nullptr || device != g_bufferDevice) return;
    const aImage::TextureSlot* slot = m_texture->GetCurrentSlot();
    if (slot == nullptr || slot->texture == nullptr) return;

    // A particle of no opacity adds nothing to the picture under either blend mode: it is left out,
    // and a system with none to show draws nothing.
    int count = 0;
    for (const aParticle* p = m_live; p != nullptr; p = p->next) {
        // Both passes use the same test, so the count locked here matches the quads written below.
        if (ColorByte(p->color[3] * m_alpha) != 0) ++count;
    }
    if (count == 0) return;
    platform::QuadVertex* vertices = device->lockQuadVertices(count);
    if (vertices == nullptr) {
        log_printf("aParticleSystem. Vertex buffer lock failed on render (%s)", device->lastError());
        return;
    }
    const float hw = static_cast<float>(m_textureRect.width) * 0.5f;
    const float hh = static_cast<float>(m_textureRect.height) * 0.5f;
    for (const aParticle* p = m_live; p != nullptr; p = p->next) {
        if (ColorByte(p->color[3] * m_alpha) == 0) continue;
        FillQuad(*p, hw, hh, m_texCoords, m_alpha, vertices);
        vertices += 4;
    }
    if (!device->unlockQuadVertices()) {
        log_printf("aParticleSystem. Render error (%s)", device->lastError());
        return;
    }
    // The blend mode is restored even when the draw fails.
    const uint32_t saved = server->getBlendMode();
    server->setBlendMode(static_cast<uint32_t>(m_settings.blendMode));
    if (!device->drawIndexedQuads(slot->texture, count)) {
        log_printf("aParticleSystem. Render error (%s)", device->lastError());
    }
    server->setBlendMode(saved);
}

// rx scales the emitter width, sizes and lives, and ry scales only the emitter height. Live
// particles are scaled as well.
void aParticleSystem::ScaleSizes(float rx, float ry) {
    m_settings.emitterSize[0] *= rx;
    m_settings.emitterSize[1] *= ry;
    for (float& v : m_settings.size) v *= rx;
    for (float& v : m_settings.particleLife) v *= rx;
    for (aParticle* p = m_live; p != nullptr; p = p->next) {
        p->life *= rx;
        p->sizeDelta *= rx;
        p->size *= rx;
    }
}
