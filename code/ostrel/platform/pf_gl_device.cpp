#include "platform/pf_gl_device.h"

#define GL_GLEXT_PROTOTYPES 1
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/pf_text_font.h"
#include "platform/pf_window.h"

namespace platform {

namespace {

// Every GL entry point the device uses, read through SDL_GL_GetProcAddress.
#define ZENTHA_GL_FUNCTIONS(F)                                                                             \
    F(glGetString) F(glGetStringi) F(glGetIntegerv) F(glGetError) F(glEnable) F(glDisable)                 \
    F(glBlendFuncSeparate) F(glScissor) F(glViewport) F(glClearColor) F(glClear) F(glReadPixels)          \
    F(glPixelStorei) F(glReadBuffer) F(glFinish) F(glGenTextures) F(glDeleteTextures) F(glBindTexture) F(glTexImage2D)     \
    F(glTexSubImage2D) F(glTexParameteri) F(glActiveTexture) F(glGenSamplers) F(glDeleteSamplers)          \
    F(glBindSampler) F(glSamplerParameteri) F(glGenFramebuffers) F(glDeleteFramebuffers)                   \
    F(glBindFramebuffer) F(glFramebufferTexture2D) F(glCheckFramebufferStatus) F(glBlitFramebuffer)        \
    F(glGenBuffers) F(glDeleteBuffers) F(glBindBuffer) F(glBufferData) F(glGenVertexArrays)                \
    F(glDeleteVertexArrays) F(glBindVertexArray) F(glVertexAttribPointer) F(glEnableVertexAttribArray)     \
    F(glCreateShader) F(glShaderSource) F(glCompileShader) F(glGetShaderiv) F(glGetShaderInfoLog)          \
    F(glDeleteShader) F(glCreateProgram) F(glAttachShader) F(glLinkProgram) F(glGetProgramiv)              \
    F(glGetProgramInfoLog) F(glDeleteProgram) F(glUseProgram) F(glGetUniformLocation) F(glUniform1i)       \
    F(glUniform2f) F(glDrawArrays) F(glDrawRangeElementsBaseVertex) F(glMapBufferRange) F(glUnmapBuffer)

struct GlFunctions {
#define ZENTHA_GL_MEMBER(name) decltype(&::name) name = nullptr;
    ZENTHA_GL_FUNCTIONS(ZENTHA_GL_MEMBER)
#undef ZENTHA_GL_MEMBER

    // The name of the first missing function, or null when all were found.
    const char* load() {
#define ZENTHA_GL_LOAD(name)                                                               \
    name = reinterpret_cast<decltype(name)>(SDL_GL_GetProcAddress(#name));                 \
    if (name == nullptr) return #name;
        ZENTHA_GL_FUNCTIONS(ZENTHA_GL_LOAD)
#undef ZENTHA_GL_LOAD
        return nullptr;
    }
};

const char kVertexShader[] = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
uniform vec2 uOffset;
out vec2 vUV;
out vec4 vColor;
void main() {
    vec2 p = aPos + uOffset;
    gl_Position = vec4(p.x * 2.0 / uScreen.x - 1.0, 1.0 - p.y * 2.0 / uScreen.y, 0.0, 1.0);
    vUV = aUV;
    vColor = aColor;
}
)";

// Modes 0..4 are the texture colour operations, 5 draws the vertex colour alone. Each mode is a
// program of its own (MODE is defined in front of this text), so that a pixel runs only its
// mode's instructions.
const char kFragmentShader[] = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 outColor;
void main() {
#if MODE == 5
    outColor = vColor;
#elif MODE == 0
    outColor = texture(uTex, vUV) * vColor;
#else
    vec4 t = texture(uTex, vUV);
#if MODE == 1
    vec3 c = t.rgb + vColor.rgb;
#elif MODE == 2
    vec3 c = t.rgb - vColor.rgb;
#elif MODE == 3
    vec3 c = vColor.rgb - t.rgb;
#else
    vec3 c = vColor.rgb;
#endif
    outColor = vec4(clamp(c, 0.0, 1.0), t.a * vColor.a);
#endif
}
)";

constexpr int kModeUntextured = 5;
constexpr int kModes = 6;
constexpr int kMaxQuads = 16384;
constexpr int kMaxVertices = kMaxQuads * 4;
constexpr int kMaxCommands = 8192;

struct Vertex {
    float x, y, u, v;
    uint32_t color;
};
static_assert(sizeof(Vertex) == 20, "batch vertices are packed");

struct Clip {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Clip&) const = default;
};

enum class Kind : uint8_t { Sprites, Primitive, Clear };

// One draw call (or clear) of the frame, with the state it is drawn under.
struct Command {
    Kind kind = Kind::Sprites;
    GLenum mode = GL_TRIANGLES;
    const Texture* texture = nullptr;
    int blend = 0;
    int op = 0;
    bool filter = true;       // linear filtering asked for
    bool needsFilter = false;  // a sprite of the run looks different without it
    // Every pixel of the run replaces what lies below (an opaque texture at full alpha, blended
    // normally): drawn without blending.
    bool opaque = false;
    bool lineOffset = false;
    bool hidden = false;  // a later opaque draw covers all it would draw: left out
    // A later opaque draw covers a large part of it: drawn in these pieces of the frame's pieces
    // around that part, each under its own scissor (0: drawn whole).
    uint8_t pieces = 0;
    uint16_t firstPiece = 0;
    Clip clip;
    int first = 0;  // first vertex
    int count = 0;  // quads (sprites) or vertices (primitives)
    uint32_t color = 0;  // clear colour
    // While the queue is gathered: the next command drawn in the same draw call, -1 for none.
    int next = -1;
};

// Draw calls a frame's queue is gathered into: a run of commands of one texture and state, drawn
// where its first one stands. A command joins an earlier run when nothing queued between them
// overlaps it, so that no pixel sees its draws in another order.
struct Gathered {
    int head = 0;  // the command drawn, with the run's state
    int tail = 0;
    Clip bounds;   // around every member's drawn area
    int quads = 0;
};

struct GlFormat {
    GLint internal;
    GLenum format;
    GLenum type;
};

GlFormat glFormatOf(int tag) {
    switch (tag) {
        case FORMAT_R5G6B5:
            return {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        case FORMAT_A1R5G5B5:
            return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
        case FORMAT_A4R4G4B4:
            return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
        default:
            // B, G, R, A bytes go in as they are and the sampler swaps red and blue back: a plain
            // copy, where a BGRA upload is converted pixel by pixel on some drivers.
            return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

// Set by tests: every swap interval is refused, as by a driver without swap control.
bool g_refuseSwapIntervals = false;

int sdlFormatTag(Uint32 format) {
    return SDL_BITSPERPIXEL(format) == 16 ? FORMAT_R5G6B5 : FORMAT_X8R8G8B8;
}

class GlDevice : public RenderDevice {
public:
    GlDevice(Window& window, int width, int height) : m_window(window), m_width(width), m_height(height) {}
    ~GlDevice() override;

    // Context, functions, program, buffers and back buffer; false with the error on failure.
    bool create(DeviceError& error, std::string& reason);

    std::string adapterName() const override { return m_renderer; }
    std::string driverName() const override { return m_vendor; }
    void driverVersion(unsigned (&parts)[4]) const override;
    int videoMemoryMB() const override { return m_videoMemoryMB; }
    DeviceCaps caps() const override { return m_caps; }

    bool desktopMode(DisplayMode& mode) const override;
    void displayModes(std::vector<DisplayMode>& modes) const override;
    bool currentMode(DisplayMode& mode) const override;

    DeviceState testState() override { return DeviceState::Usable; }
    bool reset(const PresentParams& params) override;

    void beginFrame() override;
    void keepPictureBetweenFrames(bool keep) override { m_keepPicture = keep; }
    void present() override;
    void finish() override;

    void setBlend(int blend) override { m_blend = blend == 1 ? 1 : 0; }
    void setColorOp(int op) override { m_op = op >= 0 && op <= 4 ? op : 0; }
    void setFilter(bool linear) override { m_filter = linear; }
    void setClip(int x, int y, int width, int height) override;
    void setDrawPlan(DrawPlan plan) override;
    int blend() const override { return m_blend; }
    int colorOp() const override { return m_op; }
    bool filter() const override { return m_filter; }

    void clear(uint32_t argb) override;
    void drawSprite(const Texture* texture, const SpriteDraw& sprite) override;
    void drawPrimitive(Primitive type, const PrimVertex* vertices, int primitiveCount) override;
    bool readPixels(int x, int y, int width, int height, uint32_t* argb) override;
    bool readWindowPixels(int x, int y, int width, int height, uint32_t* argb) override;

    using RenderDevice::createTexture;
    Texture* createTexture(int width, int height, int format, TextureFill fill) override;
    bool uploadTexture(Texture* texture, int x, int y, int width, int height) override;
    void releaseTexture(Texture* texture) override;

    std::unique_ptr<TextFont> createFont(const FontDesc& desc) override;
    int frameDrawCalls() const override { return m_lastFrameDrawCalls; }

    QuadBufferError createQuadBuffers() override;
    void releaseQuadBuffers() override;
    QuadVertex* lockQuadVertices(int quadCount) override;
    bool unlockQuadVertices() override;
    bool drawIndexedQuads(const Texture* texture, int quadCount) override;

private:
    void makeCurrent();
    bool compileProgram(std::string& reason);
    void readIdentity();
    // Draws every queued command in order and empties the queue.
    void submit();
    Command& pushCommand(Kind kind);
    void applyState(const Command& command);
    // Whether every pixel of the texture, as last sent, is fully opaque.
    bool isOpaque(const Texture* texture) const {
        return texture->handle < m_opaqueTextures.size() && m_opaqueTextures[texture->handle] != 0;
    }
    void noteOpacity(const Texture* texture, int x, int y, int width, int height, bool whole);
    // Marks the queued commands whose pixels later opaque upright quads replace all of, and cuts
    // large ones that such a quad covers in good part into the pieces around it.
    void markHidden();
    // The pieces of the command's area `area` around the kept cover that hides most of it, when
    // that saves enough to pay for the extra draws.
    void cutAroundCover(Command& command, const Clip& area);
    // Whether the kept covers together cover all of the area.
    bool coveredTogether(const Clip& area) const;
    // Sends one command's vertices (under the state and scissor already set).
    void drawCommand(const Command& command);
    // Draws one queued command (a clear, a run, or a run in pieces) under its state.
    void drawQueued(const Command& command);
    // Gathers the queue into runs across draws that do not overlap, and writes their vertices in
    // the runs' order into m_gatheredVertices.
    void gatherRuns();
    // Whether command `c` may be drawn in the run `g` (same kind, texture and state).
    bool joins(const Gathered& g, const Command& c) const;
    // Whether a member of the run overlaps the area.
    bool overlapsMember(const Gathered& g, const Clip& area) const;
    // The pixels a command may touch: its vertices' bounds (or, for a clear, its clip) within its clip.
    Clip drawnArea(const Command& command) const;
    void applyClip(const Clip& clip);
    void bindTexture(GLuint name);
    void bindFramebuffer(GLuint name);
    void setScissorTest(bool on);
    // Where the frame is drawn: straight into the window's framebuffer when it has the back
    // buffer's size (nothing to copy when presenting), else into the off-screen back buffer.
    GLuint target() const { return m_direct ? 0 : m_fbo; }
    void chooseTarget();
    // Reads the bound framebuffer's rectangle (GL rows from the bottom) as ARGB rows top-down.
    bool readBound(int x, int glY, int width, int height, uint32_t* argb);
    // Shows the back buffer in the drawable of dw x dh.
    void showBackBuffer(int dw, int dh);

    Window& m_window;
    SDL_GLContext m_context = nullptr;
    GlFunctions gl;
    int m_width;
    int m_height;
    bool m_fullScreen = false;

    GLuint m_programs[kModes] = {};
    GLint m_uScreen[kModes] = {}, m_uOffset[kModes] = {};
    GLuint m_vao = 0, m_vbo = 0, m_ibo = 0;
    GLuint m_fbo = 0, m_colorBuffer = 0;
    GLuint m_samplers[2] = {0, 0};  // point, linear

    std::string m_renderer, m_vendor, m_version;
    int m_videoMemoryMB = 0;
    DeviceCaps m_caps;

    // Requested state.
    int m_blend = 0;
    int m_op = 0;
    bool m_filter = true;
    Clip m_clip;

    // State the GL context holds.
    int m_glBlend = -1;
    int m_glBlendOn = 1;  // GL_BLEND is enabled
    int m_glMode = -1;
    int m_glFilter = -1;
    int m_glOffset[kModes] = {-1, -1, -1, -1, -1, -1};  // per program
    Clip m_glClip{-1, -1, -1, -1};
    GLuint m_glTexture = 0;
    GLuint m_glFramebuffer = 0;  // bound for drawing and reading
    bool m_glScissor = false;    // the scissor test is on
    bool m_direct = false;       // drawing into the window's own framebuffer
    bool m_keepPicture = false;  // frames must find the last one's pixels
    bool m_shown = false;        // presented, and nothing drawn since
    DrawPlan m_plan = DrawPlan::Best;

    // Indexed quads: written here, then queued with the sprites as a run of their own, so that
    // they neither break the frame's queue nor escape what hides them.
    bool m_quadBuffers = false;
    std::vector<QuadVertex> m_quadVertices;
    int m_quadLocked = 0;  // quads handed out to be written, 0 when none are
    int m_quadReady = 0;   // quads unlocked and ready to draw

    std::vector<Vertex> m_vertices;
    std::vector<Command> m_commands;
    // The queue gathered into draw calls, each command's drawn area, and the vertices in the order
    // of the draw calls (reserved once, reused every frame).
    std::vector<Gathered> m_gathered;
    std::vector<Clip> m_areas;
    std::vector<Vertex> m_gatheredVertices;
    std::vector<uint8_t> m_opaqueTextures;  // by texture name: 1 when every pixel is opaque
    // The largest opaque upright areas found so far while walking the queue from its end.
    static constexpr int kMaxCovers = 8;
    Clip m_covers[kMaxCovers];
    int m_coverCount = 0;
    // The pieces of the frame's cut commands.
    static constexpr int kMaxPieces = 64;
    Clip m_pieces[kMaxPieces];
    int m_pieceCount = 0;
    int m_drawCalls = 0;
    int m_lastFrameDrawCalls = 0;
};

GlDevice::~GlDevice() {
    if (m_context == nullptr) return;
    makeCurrent();
    if (gl.glDeleteProgram) {
        releaseQuadBuffers();
        for (const GLuint program : m_programs) {
            if (program != 0) gl.glDeleteProgram(program);
        }
        gl.glDeleteBuffers(1, &m_vbo);
        gl.glDeleteBuffers(1, &m_ibo);
        gl.glDeleteVertexArrays(1, &m_vao);
        gl.glDeleteFramebuffers(1, &m_fbo);
        gl.glDeleteTextures(1, &m_colorBuffer);
        gl.glDeleteSamplers(2, m_samplers);
    }
    SDL_GL_MakeCurrent(m_window.sdlWindow(), nullptr);
    SDL_GL_DeleteContext(m_context);
}

void GlDevice::makeCurrent() {
    if (SDL_GL_GetCurrentContext() != m_context) {
        SDL_GL_MakeCurrent(m_window.sdlWindow(), m_context);
    }
}

bool GlDevice::create(DeviceError& error, std::string& reason) {
    if (m_window.sdlWindow() == nullptr) {
        error = DeviceError::NoVideo;
        reason = "no window";
        return false;
    }
    m_context = SDL_GL_CreateContext(m_window.sdlWindow());
    if (m_context == nullptr) {
        error = DeviceError::NoContext;
        reason = SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(m_window.sdlWindow(), m_context);
    int major = 0, minor = 0, profile = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    if (major * 10 + minor < 33 || profile != SDL_GL_CONTEXT_PROFILE_CORE) {
        error = DeviceError::NoContext;
        reason = "no OpenGL 3.3 core context";
        return false;
    }
    if (const char* missing = gl.load()) {
        error = DeviceError::NoContext;
        reason = std::string("missing ") + missing;
        return false;
    }
    readIdentity();

    // The back buffer.
    gl.glGenTextures(1, &m_colorBuffer);
    gl.glBindTexture(GL_TEXTURE_2D, m_colorBuffer);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    gl.glGenFramebuffers(1, &m_fbo);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    m_glFramebuffer = m_fbo;
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorBuffer, 0);
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE || gl.glGetError() != GL_NO_ERROR) {
        error = DeviceError::NoContext;
        reason = "no off-screen back buffer";
        return false;
    }
    gl.glBindTexture(GL_TEXTURE_2D, 0);

    if (!compileProgram(reason)) {
        error = DeviceError::Shader;
        return false;
    }

    gl.glGenSamplers(2, m_samplers);
    for (int i = 0; i < 2; ++i) {
        const GLint f = i == 1 ? GL_LINEAR : GL_NEAREST;
        gl.glSamplerParameteri(m_samplers[i], GL_TEXTURE_MIN_FILTER, f);
        gl.glSamplerParameteri(m_samplers[i], GL_TEXTURE_MAG_FILTER, f);
        gl.glSamplerParameteri(m_samplers[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glSamplerParameteri(m_samplers[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // One streaming vertex buffer and the fixed index list of quads.
    gl.glGenVertexArrays(1, &m_vao);
    gl.glBindVertexArray(m_vao);
    gl.glGenBuffers(1, &m_vbo);
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
    gl.glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
    for (GLuint i = 0; i < 3; ++i) gl.glEnableVertexAttribArray(i);
    std::vector<uint32_t> indices(static_cast<std::size_t>(kMaxQuads) * 6);
    for (uint32_t q = 0; q < static_cast<uint32_t>(kMaxQuads); ++q) {
        const uint32_t v = q * 4;
        uint32_t* i = &indices[static_cast<std::size_t>(q) * 6];
        i[0] = v;
        i[1] = v + 1;
        i[2] = v + 2;
        i[3] = v + 2;
        i[4] = v + 1;
        i[5] = v + 3;
    }
    gl.glGenBuffers(1, &m_ibo);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                    indices.data(), GL_STATIC_DRAW);

    for (int mode = kModes - 1; mode >= 0; --mode) {
        gl.glUseProgram(m_programs[mode]);
        gl.glUniform2f(m_uScreen[mode], static_cast<float>(m_width), static_cast<float>(m_height));
        gl.glUniform1i(gl.glGetUniformLocation(m_programs[mode], "uTex"), 0);
    }
    m_glMode = 0;
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glEnable(GL_BLEND);
    gl.glViewport(0, 0, m_width, m_height);

    m_vertices.reserve(kMaxVertices);
    m_commands.reserve(kMaxCommands);
    m_gathered.reserve(kMaxCommands);
    m_areas.resize(kMaxCommands);
    m_gatheredVertices.reserve(kMaxVertices);
    m_clip = {0, 0, m_width, m_height};

    // The back buffer starts opaque black.
    applyClip(m_clip);
    gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    if (gl.glGetError() != GL_NO_ERROR) {
        error = DeviceError::NoContext;
        reason = "device set-up failed";
        return false;
    }
    return true;
}

bool GlDevice::compileProgram(std::string& reason) {
    const auto compile = [&](GLenum type, const char* const* sources, GLsizei count, GLuint& shader) {
        shader = gl.glCreateShader(type);
        gl.glShaderSource(shader, count, sources, nullptr);
        gl.glCompileShader(shader);
        GLint ok = 0;
        gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char text[512] = {};
            gl.glGetShaderInfoLog(shader, sizeof text, nullptr, text);
            reason = std::string("shader: ") + text;
        }
        return ok != 0;
    };
    GLuint vs = 0;
    const char* vertex = kVertexShader;
    bool linked = compile(GL_VERTEX_SHADER, &vertex, 1, vs);
    for (int mode = 0; mode < kModes && linked; ++mode) {
        const std::string header = "#version 330 core\n#define MODE " + std::to_string(mode) + "\n";
        const char* sources[2] = {header.c_str(), kFragmentShader};
        GLuint fs = 0;
        linked = compile(GL_FRAGMENT_SHADER, sources, 2, fs);
        if (linked) {
            GLuint& program = m_programs[mode];
            program = gl.glCreateProgram();
            gl.glAttachShader(program, vs);
            gl.glAttachShader(program, fs);
            gl.glLinkProgram(program);
            GLint ok = 0;
            gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
            linked = ok != 0;
            if (!linked) {
                char text[512] = {};
                gl.glGetProgramInfoLog(program, sizeof text, nullptr, text);
                reason = std::string("program: ") + text;
            }
            m_uScreen[mode] = gl.glGetUniformLocation(program, "uScreen");
            m_uOffset[mode] = gl.glGetUniformLocation(program, "uOffset");
        }
        if (fs) gl.glDeleteShader(fs);
    }
    if (vs) gl.glDeleteShader(vs);
    return linked;
}

void GlDevice::readIdentity() {
    const auto text = [&](GLenum name) {
        const GLubyte* s = gl.glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    m_renderer = text(GL_RENDERER);
    m_vendor = text(GL_VENDOR);
    m_version = text(GL_VERSION);
    GLint value = 0;
    gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    m_caps.maxTextureSize = value;
    value = 0;
    gl.glGetIntegerv(GL_MAX_ELEMENTS_VERTICES, &value);
    m_caps.maxPrimitiveCount = value;

    GLint extensions = 0;
    gl.glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i) {
        const GLubyte* e = gl.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        if (e == nullptr) continue;
        const char* name = reinterpret_cast<const char*>(e);
        GLint kb[4] = {0, 0, 0, 0};
        if (std::strcmp(name, "GL_NVX_gpu_memory_info") == 0) {
            gl.glGetIntegerv(0x9048, kb);  // total available memory, KB
        } else if (std::strcmp(name, "GL_ATI_meminfo") == 0) {
            gl.glGetIntegerv(0x87FC, kb);  // free texture memory, KB
        } else {
            continue;
        }
        if (kb[0] > 0) m_videoMemoryMB = kb[0] / 1024;
    }
    gl.glGetError();
}

void GlDevice::driverVersion(unsigned (&parts)[4]) const {
    int found = 0;
    const char* s = m_version.c_str();
    while (*s && found < 4) {
        if (std::isdigit(static_cast<unsigned char>(*s))) {
            unsigned value = 0;
            while (std::isdigit(static_cast<unsigned char>(*s))) {
                value = value * 10u + static_cast<unsigned>(*s - '0');
                ++s;
            }
            parts[found++] = value;
        } else {
            ++s;
        }
    }
    for (; found < 4; ++found) parts[found] = 0;
}

bool GlDevice::desktopMode(DisplayMode& mode) const {
    SDL_DisplayMode m{};
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
    mode = {m.w, m.h, m.refresh_rate, sdlFormatTag(m.format)};
    return true;
}

void GlDevice::displayModes(std::vector<DisplayMode>& modes) const {
    modes.clear();
    const int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) == 0) {
            modes.push_back({m.w, m.h, m.refresh_rate, sdlFormatTag(m.format)});
        }
    }
}

bool GlDevice::currentMode(DisplayMode& mode) const {
    SDL_DisplayMode m{};
    if (SDL_GetCurrentDisplayMode(0, &m) != 0) return false;
    mode = {m.w, m.h, m.refresh_rate, sdlFormatTag(m.format)};
    return true;
}

bool GlDevice::reset(const PresentParams& params) {
    makeCurrent();
    m_fullScreen = params.fullScreen;
    m_swapRefusal.clear();
    if (g_refuseSwapIntervals) {
        m_swapRefusal = "no swap control";
    } else if (SDL_GL_SetSwapInterval(params.swapInterval) != 0) {
        // The driver keeps its own interval; the frames are still shown.
        m_swapRefusal = SDL_GetError();
        if (m_swapRefusal.empty()) m_swapRefusal = "refused";
    }
    return true;
}

void GlDevice::beginFrame() {
    makeCurrent();
    chooseTarget();
}

void GlDevice::chooseTarget() {
    int dw = 0, dh = 0;
    m_window.drawableSize(dw, dh);
    // The window's pixels are not kept from one present to the next, so a frame that must find
    // the last one's stays off-screen.
    const bool direct = !m_keepPicture && dw == m_width && dh == m_height;
    if (direct == m_direct) return;
    submit();  // what is queued goes where it was meant to
    if (m_direct) {
        // Off-screen from now on: the back buffer takes the picture the window shows.
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_fbo);
        m_glFramebuffer = ~0u;
        gl.glReadBuffer(m_shown ? GL_FRONT : GL_BACK);
        if (gl.glGetError() != GL_NO_ERROR) gl.glReadBuffer(GL_BACK);
        setScissorTest(false);
        m_glClip = {-1, -1, -1, -1};
        gl.glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.glReadBuffer(GL_BACK);
        gl.glGetError();
    }
    m_direct = direct;
    bindFramebuffer(target());
}

void GlDevice::setClip(int x, int y, int width, int height) {
    // Only what lies on the back buffer; an empty clip draws nothing.
    const int x0 = std::clamp(x, 0, m_width), y0 = std::clamp(y, 0, m_height);
    const int x1 = std::clamp(x + std::max(width, 0), 0, m_width);
    const int y1 = std::clamp(y + std::max(height, 0), 0, m_height);
    m_clip = {x0, y0, x1 - x0, y1 - y0};
}

Command& GlDevice::pushCommand(Kind kind) {
    // In plain runs a run is sent when the next one begins: its own upload and draw call.
    if (static_cast<int>(m_commands.size()) >= kMaxCommands || m_plan == DrawPlan::Runs) submit();
    Command& c = m_commands.emplace_back();
    c.kind = kind;
    c.blend = m_blend;
    c.op = m_op;
    c.filter = m_filter;
    c.clip = m_clip;
    c.first = static_cast<int>(m_vertices.size());
    return c;
}

void GlDevice::setDrawPlan(DrawPlan plan) {
    submit();
    m_plan = plan;
}

void GlDevice::clear(uint32_t argb) {
    if (m_clip.w <= 0 || m_clip.h <= 0) return;
    pushCommand(Kind::Clear).color = argb;
    if (m_plan == DrawPlan::EachAlone) submit();
}

void GlDevice::drawSprite(const Texture* texture, const SpriteDraw& s) {
    if (texture == nullptr || texture->handle == 0 || m_clip.w <= 0 || m_clip.h <= 0) return;
    // A sprite of no opacity leaves the picture as it is under either blend mode and every colour
    // operation (each gives the texel's alpha times the colour's): it is not drawn.
    if ((s.color >> 24) == 0 && m_plan == DrawPlan::Best) return;
    if (!texture->deviceFilled) {
        uploadTexture(const_cast<Texture*>(texture), 0, 0, texture->width, texture->height);
    }
    if (static_cast<int>(m_vertices.size()) + 4 > kMaxVertices) submit();

    Command* run = m_commands.empty() ? nullptr : &m_commands.back();
    if (run == nullptr || run->kind != Kind::Sprites || run->texture != texture || run->blend != m_blend ||
        run->op != m_op || run->filter != m_filter || !(run->clip == m_clip) || run->count >= kMaxQuads) {
        run = &pushCommand(Kind::Sprites);
        run->texture = texture;
        run->opaque = m_blend == 0 && isOpaque(texture);
    }
    ++run->count;
    if ((s.color >> 24) != 0xFFu) run->opaque = false;
    // An unscaled, unturned sprite at a whole-pixel position from a whole-texel rectangle puts every
    // pixel centre on a texel centre: the nearest texel is what linear filtering gives, for less.
    if (m_filter && !run->needsFilter) {
        const auto whole = [](float v) { return v == std::floor(v); };
        run->needsFilter = !(s.scaleX == 1.0f && s.scaleY == 1.0f && s.angle == 0.0f && whole(s.x) && whole(s.y) &&
                             whole(s.srcX) && whole(s.srcY) && whole(s.srcWidth) && whole(s.srcHeight));
    }

    // Scale, turn about the centre, move by the translation.
    const float w = s.srcWidth * s.scaleX, h = s.srcHeight * s.scaleY;
    const float c = std::cos(s.angle), sn = std::sin(s.angle);
    const float iw = 1.0f / static_cast<float>(texture->width), ih = 1.0f / static_cast<float>(texture->height);
    const float u0 = s.srcX * iw, v0 = s.srcY * ih;
    const float u1 = (s.srcX + s.srcWidth) * iw, v1 = (s.srcY + s.srcHeight) * ih;
    const float cornerX[4] = {0.0f, w, 0.0f, w};
    const float cornerY[4] = {0.0f, 0.0f, h, h};
    const float us[4] = {u0, u1, u0, u1};
    const float vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        float x = cornerX[i], y = cornerY[i];
        if (s.angle != 0.0f) {
            const float dx = x - s.centerX, dy = y - s.centerY;
            x = s.centerX + dx * c + dy * sn;
            y = s.centerY - dx * sn + dy * c;
        }
        m_vertices.push_back({x + s.x, y + s.y, us[i], vs[i], s.color});
    }
    if (m_plan == DrawPlan::EachAlone) submit();
}

void GlDevice::drawPrimitive(Primitive type, const PrimVertex* vertices, int primitiveCount) {
    const int n = primitiveVertexCount(type, primitiveCount);
    if (vertices == nullptr || n <= 0 || n > MAX_PRIMITIVE_VERTICES || m_clip.w <= 0 || m_clip.h <= 0) return;
    if (static_cast<int>(m_vertices.size()) + n > kMaxVertices) submit();
    Command& c = pushCommand(Kind::Primitive);
    switch (type) {
        case Primitive::LineList:
            c.mode = GL_LINES;
            break;
        case Primitive::LineStrip:
            c.mode = GL_LINE_STRIP;
            break;
        case Primitive::TriangleStrip:
            c.mode = GL_TRIANGLE_STRIP;
            break;
        case Primitive::TriangleFan:
            c.mode = GL_TRIANGLE_FAN;
            break;
    }
    c.lineOffset = type == Primitive::LineList || type == Primitive::LineStrip;
    c.count = n;
    for (int i = 0; i < n; ++i) {
        m_vertices.push_back({vertices[i].x, vertices[i].y, 0.0f, 0.0f, vertices[i].color});
    }
    if (m_plan == DrawPlan::EachAlone) submit();
}

void GlDevice::applyClip(const Clip& clip) {
    if (clip == m_glClip) return;
    // The whole back buffer needs no scissor test (drivers draw faster without one).
    const bool whole = clip.x == 0 && clip.y == 0 && clip.w == m_width && clip.h == m_height;
    setScissorTest(!whole);
    // GL counts rows from the bottom.
    if (!whole) gl.glScissor(clip.x, m_height - (clip.y + clip.h), clip.w, clip.h);
    m_glClip = clip;
}

void GlDevice::bindTexture(GLuint name) {
    if (name == m_glTexture) return;
    gl.glBindTexture(GL_TEXTURE_2D, name);
    m_glTexture = name;
}

void GlDevice::applyState(const Command& c) {
    applyClip(c.clip);
    const int blendOn = c.opaque ? 0 : 1;
    if (blendOn != m_glBlendOn) {
        if (blendOn != 0) {
            gl.glEnable(GL_BLEND);
        } else {
            gl.glDisable(GL_BLEND);
        }
        m_glBlendOn = blendOn;
    }
    if (c.blend != m_glBlend) {
        gl.glBlendFuncSeparate(GL_SRC_ALPHA, c.blend == 1 ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        m_glBlend = c.blend;
    }
    const int mode = c.kind == Kind::Primitive ? kModeUntextured : c.op;
    if (mode != m_glMode) {
        gl.glUseProgram(m_programs[mode]);
        m_glMode = mode;
    }
    const int offset = c.lineOffset ? 1 : 0;
    if (offset != m_glOffset[mode]) {
        // Line ends on pixel centres, so that outlines cover exactly their pixels.
        gl.glUniform2f(m_uOffset[mode], offset ? 0.5f : 0.0f, offset ? 0.5f : 0.0f);
        m_glOffset[mode] = offset;
    }
    if (c.kind == Kind::Sprites) {
        const int filter = c.filter && c.needsFilter ? 1 : 0;
        if (filter != m_glFilter) {
            gl.glBindSampler(0, m_samplers[filter]);
            m_glFilter = filter;
        }
        bindTexture(c.texture->handle);
    }
}

void GlDevice::submit() {
    if (m_commands.empty()) return;
    makeCurrent();
    m_shown = false;
    bindFramebuffer(target());
    // What lies under a later draw of opaque pixels is never seen: it is not drawn.
    markHidden();
    const bool gather = m_plan == DrawPlan::Best;
    if (gather) gatherRuns();
    const std::vector<Vertex>& vertices = gather ? m_gatheredVertices : m_vertices;
    if (!vertices.empty()) {
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                        GL_STREAM_DRAW);
    }
    if (gather) {
        for (const Gathered& g : m_gathered) drawQueued(m_commands[static_cast<std::size_t>(g.head)]);
    } else {
        for (const Command& c : m_commands) {
            if (!c.hidden) drawQueued(c);
        }
    }
    m_commands.clear();
    m_vertices.clear();
}

void GlDevice::drawQueued(const Command& c) {
    if (c.clip.w <= 0 || c.clip.h <= 0) return;
    if (c.kind == Kind::Clear) {
        applyClip(c.clip);
        gl.glClearColor(static_cast<float>((c.color >> 16) & 0xFF) / 255.0f,
                        static_cast<float>((c.color >> 8) & 0xFF) / 255.0f, static_cast<float>(c.color & 0xFF) / 255.0f,
                        static_cast<float>((c.color >> 24) & 0xFF) / 255.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    applyState(c);
    if (c.pieces == 0) {
        drawCommand(c);
        return;
    }
    // The same triangles under each piece's scissor: every pixel outside the cover comes out as it
    // would drawn whole.
    for (int p = c.firstPiece; p < c.firstPiece + c.pieces; ++p) {
        applyClip(m_pieces[p]);
        drawCommand(c);
    }
}

void GlDevice::drawCommand(const Command& c) {
    ++m_drawCalls;
    if (c.kind == Kind::Sprites && c.count == 1) {
        // One quad: its corners are a strip already, no indices to read.
        gl.glDrawArrays(GL_TRIANGLE_STRIP, c.first, 4);
    } else if (c.kind == Kind::Sprites) {
        // The quads read index values 0 .. 4 * count - 1, moved to their vertices.
        gl.glDrawRangeElementsBaseVertex(GL_TRIANGLES, 0, static_cast<GLuint>(c.count * 4 - 1), c.count * 6,
                                         GL_UNSIGNED_INT, nullptr, c.first);
    } else {
        gl.glDrawArrays(c.mode, c.first, c.count);
    }
}

bool inside(const Clip& a, const Clip& b) {
    return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
}

// The whole pixels from lo to hi within [from, to): those lo rounded down and hi up reach, or all of
// it when a bound is not a number.
void pixelSpan(float lo, float hi, int from, int to, int& begin, int& end) {
    lo = std::floor(lo);
    hi = std::ceil(hi);
    begin = lo > static_cast<float>(from) ? (lo < static_cast<float>(to) ? static_cast<int>(lo) : to) : from;
    end = hi < static_cast<float>(to) ? (hi > static_cast<float>(begin) ? static_cast<int>(hi) : begin) : to;
}

Clip GlDevice::drawnArea(const Command& c) const {
    if (c.kind == Kind::Clear) return c.clip;
    const int vertexCount = c.kind == Kind::Sprites ? c.count * 4 : c.count;
    const Vertex* v = &m_vertices[static_cast<std::size_t>(c.first)];
    float left = v[0].x, right = v[0].x, top = v[0].y, bottom = v[0].y;
    bool finite = true;
    for (int k = 0; k < vertexCount; ++k) {
        const float x = v[k].x, y = v[k].y;
        finite = finite && std::isfinite(x) && std::isfinite(y);
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    if (!finite) return c.clip;
    if (c.kind == Kind::Primitive) {
        // Lines are moved half a pixel and reach the pixels they pass by: a pixel more all round.
        const float pad = c.lineOffset ? 1.5f : 1.0f;
        left -= pad, top -= pad, right += pad, bottom += pad;
    }
    Clip area;
    int end = 0;
    pixelSpan(left, right, c.clip.x, c.clip.x + c.clip.w, area.x, end);
    area.w = end - area.x;
    pixelSpan(top, bottom, c.clip.y, c.clip.y + c.clip.h, area.y, end);
    area.h = end - area.y;
    return area;
}

// Where two areas overlap (no width or height when they do not).
Clip overlap(const Clip& a, const Clip& b) {
    const int x0 = std::max(a.x, b.x), x1 = std::min(a.x + a.w, b.x + b.w);
    const int y0 = std::max(a.y, b.y), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// The parts of an area outside a part of it: above and below across its whole width, then left
// and right; the empty ones left out. How many there are.
int partsAround(const Clip& a, const Clip& inner, Clip (&parts)[4]) {
    const Clip around[4] = {{a.x, a.y, a.w, inner.y - a.y},
                            {a.x, inner.y + inner.h, a.w, a.y + a.h - (inner.y + inner.h)},
                            {a.x, inner.y, inner.x - a.x, inner.h},
                            {inner.x + inner.w, inner.y, a.x + a.w - (inner.x + inner.w), inner.h}};
    int count = 0;
    for (const Clip& part : around) {
        if (part.w > 0 && part.h > 0) parts[count++] = part;
    }
    return count;
}

void GlDevice::cutAroundCover(Command& c, const Clip& a) {
    // Each piece draws the command's triangles again, and a sprite run's quads are all set up for
    // every piece: worth it for a few large quads (a background under a window), not for text.
    constexpr int kMostQuads = 16;
    constexpr long kLeastSaved = 128 * 128;
    if (c.kind != Kind::Sprites || c.count > kMostQuads || m_pieceCount + 4 > kMaxPieces) return;
    if (static_cast<long>(a.w) * a.h <= kLeastSaved) return;
    Clip best;
    long saved = kLeastSaved;
    for (int k = 0; k < m_coverCount; ++k) {
        const Clip covered = overlap(a, m_covers[k]);
        if (static_cast<long>(covered.w) * covered.h > saved) {
            saved = static_cast<long>(covered.w) * covered.h;
            best = covered;
        }
    }
    if (best.w <= 0) return;
    Clip parts[4];
    const int count = partsAround(a, best, parts);
    c.firstPiece = static_cast<uint16_t>(m_pieceCount);
    c.pieces = static_cast<uint8_t>(count);
    std::copy(parts, parts + count, m_pieces + m_pieceCount);
    m_pieceCount += count;
}

bool GlDevice::coveredTogether(const Clip& area) const {
    // What is left of the area, cover after cover; too many pieces left: taken as seen.
    constexpr int kMostLeft = 32;
    Clip left[kMostLeft], next[kMostLeft];
    int count = 1;
    left[0] = area;
    for (int k = 0; k < m_coverCount && count > 0; ++k) {
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const Clip covered = overlap(left[i], m_covers[k]);
            Clip parts[4];
            int n = 0;
            if (covered.w > 0 && covered.h > 0) {
                n = partsAround(left[i], covered, parts);
            } else {
                parts[n++] = left[i];  // this cover misses it
            }
            if (kept + n > kMostLeft) return false;
            std::copy(parts, parts + n, next + kept);
            kept += n;
        }
        std::copy(next, next + kept, left);
        count = kept;
    }
    return count == 0;
}

void GlDevice::markHidden() {
    m_coverCount = 0;
    m_pieceCount = 0;
    if (m_plan != DrawPlan::Best) return;
    const Clip screen{0, 0, m_width, m_height};
    bool wholeCovered = false;
    for (std::size_t i = m_commands.size(); i-- > 0;) {
        Command& c = m_commands[i];
        if (wholeCovered) {
            c.hidden = true;
            continue;
        }
        if (m_coverCount > 0) {
            const Clip area = drawnArea(c);
            for (int k = 0; k < m_coverCount && !c.hidden; ++k) c.hidden = inside(area, m_covers[k]);
            // Or under several together: the frame's clear under a room and its panel, for one.
            if (!c.hidden && m_coverCount > 1) c.hidden = coveredTogether(area);
            if (c.hidden) continue;
            cutAroundCover(c, area);
        }
        if (c.kind != Kind::Sprites || !c.opaque || c.clip.w <= 0 || c.clip.h <= 0) continue;
        for (int q = 0; q < c.count; ++q) {
            const Vertex* v = &m_vertices[static_cast<std::size_t>(c.first + q * 4)];
            // An upright rectangle: corners 0 and 1 share the top, 0 and 2 the left side.
            if (v[0].y != v[1].y || v[2].y != v[3].y || v[0].x != v[2].x || v[1].x != v[3].x) continue;
            // The pixels it fills for certain: those lying wholly inside it (so their centres do).
            const float left = std::ceil(std::min(v[0].x, v[1].x)), right = std::floor(std::max(v[0].x, v[1].x));
            const float top = std::ceil(std::min(v[0].y, v[2].y)), bottom = std::floor(std::max(v[0].y, v[2].y));
            if (!(left < right && top < bottom)) continue;  // nothing whole, or not a number
            const Clip& k = c.clip;
            const auto within = [](float f, int lo, int hi) {
                return f <= static_cast<float>(lo) ? lo : f >= static_cast<float>(hi) ? hi : static_cast<int>(f);
            };
            const int x0 = within(left, k.x, k.x + k.w), x1 = within(right, k.x, k.x + k.w);
            const int y0 = within(top, k.y, k.y + k.h), y1 = within(bottom, k.y, k.y + k.h);
            const Clip cover{x0, y0, x1 - x0, y1 - y0};
            if (cover.w <= 0 || cover.h <= 0) continue;
            if (cover == screen) {
                // The run's earlier quads are drawn with it; every command before it is hidden.
                wholeCovered = true;
                break;
            }
            // Kept among the largest few; one inside a kept cover adds nothing.
            const long area = static_cast<long>(cover.w) * cover.h;
            int smallest = -1;
            bool known = false;
            for (int n = 0; n < m_coverCount && !known; ++n) {
                known = inside(cover, m_covers[n]);
                if (smallest < 0 || static_cast<long>(m_covers[n].w) * m_covers[n].h <
                                        static_cast<long>(m_covers[smallest].w) * m_covers[smallest].h) {
                    smallest = n;
                }
            }
            if (known) continue;
            if (m_coverCount < kMaxCovers) {
                m_covers[m_coverCount++] = cover;
            } else if (static_cast<long>(m_covers[smallest].w) * m_covers[smallest].h < area) {
                m_covers[smallest] = cover;
            }
        }
    }
}

bool GlDevice::joins(const Gathered& g, const Command& c) const {
    const Command& h = m_commands[static_cast<std::size_t>(g.head)];
    return h.kind == Kind::Sprites && c.kind == Kind::Sprites && h.pieces == 0 && c.pieces == 0 &&
           h.texture == c.texture && h.blend == c.blend && h.op == c.op && h.filter == c.filter &&
           h.opaque == c.opaque && h.clip == c.clip && g.quads + c.count <= kMaxQuads;
}

bool GlDevice::overlapsMember(const Gathered& g, const Clip& area) const {
    const Clip around = overlap(g.bounds, area);
    if (around.w <= 0 || around.h <= 0) return false;
    for (int m = g.head; m >= 0; m = m_commands[static_cast<std::size_t>(m)].next) {
        const Clip both = overlap(m_areas[static_cast<std::size_t>(m)], area);
        if (both.w > 0 && both.h > 0) return true;
    }
    return false;
}

void GlDevice::gatherRuns() {
    // How far back a command looks for a run to join: the frame's draws of one texture lie a few
    // dozen runs apart at most; a bound keeps a long queue's gathering linear.
    constexpr std::size_t kLookBack = 96;
    m_gathered.clear();
    for (std::size_t i = 0; i < m_commands.size(); ++i) {
        Command& c = m_commands[i];
        if (c.hidden || c.clip.w <= 0 || c.clip.h <= 0) continue;
        c.next = -1;
        const Clip area = drawnArea(c);
        m_areas[i] = area;
        Gathered* joined = nullptr;
        const std::size_t last = m_gathered.size() > kLookBack ? m_gathered.size() - kLookBack : 0;
        for (std::size_t k = m_gathered.size(); k-- > last;) {
            Gathered& g = m_gathered[k];
            if (joins(g, c)) {
                joined = &g;
                break;
            }
            // Drawn earlier, it would go below a draw it was given above: it stays where it is.
            if (overlapsMember(g, area)) break;
        }
        if (joined == nullptr) {
            m_gathered.push_back({static_cast<int>(i), static_cast<int>(i), area, c.kind == Kind::Sprites ? c.count : 0});
            continue;
        }
        Command& head = m_commands[static_cast<std::size_t>(joined->head)];
        head.needsFilter = head.needsFilter || c.needsFilter;
        m_commands[static_cast<std::size_t>(joined->tail)].next = static_cast<int>(i);
        joined->tail = static_cast<int>(i);
        joined->quads += c.count;
        const Clip& b = joined->bounds;
        const int x0 = std::min(b.x, area.x), y0 = std::min(b.y, area.y);
        const int x1 = std::max(b.x + b.w, area.x + area.w), y1 = std::max(b.y + b.h, area.y + area.h);
        joined->bounds = {x0, y0, x1 - x0, y1 - y0};
    }
    // Each run's vertices one after another, its head taking them all.
    m_gatheredVertices.clear();
    for (const Gathered& g : m_gathered) {
        Command& head = m_commands[static_cast<std::size_t>(g.head)];
        const int first = static_cast<int>(m_gatheredVertices.size());
        int count = 0;
        for (int m = g.head; m >= 0; m = m_commands[static_cast<std::size_t>(m)].next) {
            const Command& member = m_commands[static_cast<std::size_t>(m)];
            if (member.kind == Kind::Clear) continue;
            const int vertexCount = member.kind == Kind::Sprites ? member.count * 4 : member.count;
            const auto from = m_vertices.begin() + member.first;
            m_gatheredVertices.insert(m_gatheredVertices.end(), from, from + vertexCount);
            count += member.count;
        }
        head.first = first;
        head.count = count;
    }
}

void GlDevice::noteOpacity(const Texture* texture, int x, int y, int width, int height, bool whole) {
    const GLuint name = texture->handle;
    if (name >= m_opaqueTextures.size()) m_opaqueTextures.resize(static_cast<std::size_t>(name) + 64, 0);
    bool opaque = false;
    switch (texture->format) {
        case FORMAT_X8R8G8B8:
        case FORMAT_R5G6B5:
        case FORMAT_R8G8B8:
            opaque = true;
            break;
        case FORMAT_A8R8G8B8:
            // A part sent again keeps an opaque texture opaque only when it is opaque itself; a
            // texture with see-through pixels is looked at again when it is sent whole.
            opaque = whole || m_opaqueTextures[name] != 0;
            for (int row = y; opaque && row < y + height; ++row) {
                const uint8_t* p = texture->pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(texture->pitch) +
                                   static_cast<std::size_t>(x) * 4u;
                uint8_t all = 0xFF;
                for (int i = 0; i < width; ++i) all &= p[static_cast<std::size_t>(i) * 4u + 3u];
                opaque = all == 0xFF;
            }
            break;
        default:
            break;
    }
    m_opaqueTextures[name] = opaque ? 1 : 0;
}

void GlDevice::bindFramebuffer(GLuint name) {
    if (name == m_glFramebuffer) return;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, name);
    m_glFramebuffer = name;
}

void GlDevice::showBackBuffer(int dw, int dh) {
    int px = 0, py = 0, pw = dw, ph = dh;
    if (m_fullScreen) {
        fitPicture(dw, dh, m_width, m_height, px, py, pw, ph);
    }
    // The window's framebuffer: its bars are cleared, the picture is copied over the rest.
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    m_glFramebuffer = ~0u;  // read and draw differ now
    const int top = dh - (py + ph);  // GL counts rows from the bottom
    const Clip bars[4] = {{0, 0, px, dh}, {px + pw, 0, dw - (px + pw), dh}, {px, 0, pw, top}, {px, top + ph, pw, dh - (top + ph)}};
    bool cleared = false;
    for (const Clip& bar : bars) {
        if (bar.w <= 0 || bar.h <= 0) continue;
        if (!cleared) {
            gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            setScissorTest(true);
        }
        cleared = true;
        gl.glScissor(bar.x, bar.y, bar.w, bar.h);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }
    m_glClip = {-1, -1, -1, -1};
    setScissorTest(false);
    // At 1:1 a plain copy; scaled, filtered.
    const GLenum filter = pw == m_width && ph == m_height ? GL_NEAREST : GL_LINEAR;
    gl.glBlitFramebuffer(0, 0, m_width, m_height, px, top, px + pw, top + ph, GL_COLOR_BUFFER_BIT, filter);
}

void GlDevice::setScissorTest(bool on) {
    if (on == m_glScissor) return;
    if (on) {
        gl.glEnable(GL_SCISSOR_TEST);
    } else {
        gl.glDisable(GL_SCISSOR_TEST);
    }
    m_glScissor = on;
}

void GlDevice::present() {
    makeCurrent();
    submit();
    int dw = 0, dh = 0;
    m_window.drawableSize(dw, dh);
    if (m_direct && (dw != m_width || dh != m_height)) {
        // The window changed size during the frame: its pixels are lost, show what is left.
        m_direct = false;
    }
    if (!m_direct) showBackBuffer(dw, dh);
    m_lastFrameDrawCalls = m_drawCalls + 1;  // and the presentation
    m_drawCalls = 0;
    SDL_GL_SwapWindow(m_window.sdlWindow());
    m_shown = true;
    bindFramebuffer(target());
}

void GlDevice::finish() {
    makeCurrent();
    submit();
    gl.glFinish();
}

bool GlDevice::readPixels(int x, int y, int width, int height, uint32_t* argb) {
    if (argb == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > m_width ||
        y + height > m_height) {
        m_lastError = "rectangle outside the back buffer";
        return false;
    }
    makeCurrent();
    submit();
    bindFramebuffer(target());
    if (m_direct && m_shown) {
        // The picture last presented: the window's front buffer where it has one (the back
        // buffer's pixels are gone after the swap), else its only buffer.
        gl.glReadBuffer(GL_FRONT);
        if (gl.glGetError() == GL_NO_ERROR) {
            const bool ok = readBound(x, m_height - (y + height), width, height, argb);
            gl.glReadBuffer(GL_BACK);
            if (ok) return true;
        }
        gl.glReadBuffer(GL_BACK);
        gl.glGetError();
    }
    return readBound(x, m_height - (y + height), width, height, argb);
}

bool GlDevice::readWindowPixels(int x, int y, int width, int height, uint32_t* argb) {
    int dw = 0, dh = 0;
    m_window.drawableSize(dw, dh);
    if (argb == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > dw || y + height > dh) {
        m_lastError = "rectangle outside the window";
        return false;
    }
    makeCurrent();
    submit();
    bindFramebuffer(0);
    const bool ok = readBound(x, dh - (y + height), width, height, argb);
    bindFramebuffer(target());
    return ok;
}

bool GlDevice::readBound(int x, int glY, int width, int height, uint32_t* argb) {
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.glReadPixels(x, glY, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
    if (gl.glGetError() != GL_NO_ERROR) {
        m_lastError = "read-back failed";
        return false;
    }
    // GL hands the rows bottom-up.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(argb + static_cast<std::size_t>(top) * static_cast<std::size_t>(width),
                         argb + static_cast<std::size_t>(top + 1) * static_cast<std::size_t>(width),
                         argb + static_cast<std::size_t>(bottom) * static_cast<std::size_t>(width));
    }
    return true;
}

Texture* GlDevice::createTexture(int width, int height, int format, TextureFill fill) {
    if (width <= 0 || height <= 0 || width > m_caps.maxTextureSize || height > m_caps.maxTextureSize) {
        m_lastError = "texture size " + std::to_string(width) + "x" + std::to_string(height) + " not supported";
        return nullptr;
    }
    makeCurrent();
    std::unique_ptr<Texture> texture(newTexture(width, height, format, fill));

    const GlFormat f = glFormatOf(format);
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    bindTexture(name);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (f.format == GL_RGBA) {
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_BLUE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
    }
    if (format == FORMAT_X8R8G8B8) {
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);  // the fourth byte is not alpha
    }
    // No storage yet: the first upload (or draw) makes it with the whole picture, so that the
    // driver never fills it with zeros first only to have them overwritten.
    if (gl.glGetError() != GL_NO_ERROR) {
        bindTexture(0);
        gl.glDeleteTextures(1, &name);
        m_lastError = "texture creation failed";
        return nullptr;
    }
    texture->handle = name;
    adoptTexture(texture.get());
    return texture.release();
}

bool GlDevice::uploadTexture(Texture* texture, int x, int y, int width, int height) {
    if (texture == nullptr || texture->handle == 0 || x < 0 || y < 0 || width < 0 || height < 0 ||
        x + width > texture->width || y + height > texture->height) {
        m_lastError = "rectangle outside the texture";
        return false;
    }
    if (width == 0 || height == 0) return true;
    if (!texture->deviceFilled) {
        x = 0;
        y = 0;
        width = texture->width;
        height = texture->height;
    }
    makeCurrent();
    submit();  // draws queued before keep the old pixels
    const GlFormat f = glFormatOf(texture->format);
    bindTexture(texture->handle);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, texture->bytesPerPixel == 2 ? 2 : 4);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, texture->width);
    const uint8_t* start = texture->pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(texture->pitch) +
                           static_cast<std::size_t>(x) * static_cast<std::size_t>(texture->bytesPerPixel);
    if (!texture->deviceFilled) {
        gl.glTexImage2D(GL_TEXTURE_2D, 0, f.internal, width, height, 0, f.format, f.type, start);
    } else {
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, f.format, f.type, start);
    }
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (gl.glGetError() != GL_NO_ERROR) {
        m_lastError = "texture upload failed";
        return false;
    }
    noteOpacity(texture, x, y, width, height, x == 0 && y == 0 && width == texture->width && height == texture->height);
    texture->deviceFilled = true;
    return true;
}

void GlDevice::releaseTexture(Texture* texture) {
    if (texture == nullptr) return;
    if (texture->owner != this) {
        disposeTexture(texture);
        return;
    }
    forgetTexture(texture);
    makeCurrent();
    submit();
    if (texture->handle != 0) {
        if (m_glTexture == texture->handle) bindTexture(0);
        const GLuint name = texture->handle;
        if (name < m_opaqueTextures.size()) m_opaqueTextures[name] = 0;
        gl.glDeleteTextures(1, &name);
    }
    delete texture;
}

std::unique_ptr<TextFont> GlDevice::createFont(const FontDesc& desc) {
    return createTextFont(*this, desc, m_lastError);
}

QuadBufferError GlDevice::createQuadBuffers() {
    m_quadVertices.reserve(static_cast<std::size_t>(MAX_INDEXED_QUADS) * 4);
    m_quadBuffers = true;
    return QuadBufferError::None;
}

void GlDevice::releaseQuadBuffers() {
    m_quadBuffers = false;
    m_quadLocked = m_quadReady = 0;
}

QuadVertex* GlDevice::lockQuadVertices(int quadCount) {
    if (!m_quadBuffers) {
        m_lastError = "no quad buffers";
        return nullptr;
    }
    if (quadCount < 1 || quadCount > MAX_INDEXED_QUADS || m_quadLocked != 0) {
        m_lastError = m_quadLocked != 0 ? "quad vertices already locked" : "quad count out of range";
        return nullptr;
    }
    m_quadVertices.resize(static_cast<std::size_t>(quadCount) * 4);  // within what was reserved
    m_quadLocked = quadCount;
    m_quadReady = 0;
    return m_quadVertices.data();
}

bool GlDevice::unlockQuadVertices() {
    if (m_quadLocked == 0) {
        m_lastError = "quad vertices not locked";
        return false;
    }
    m_quadReady = m_quadLocked;
    m_quadLocked = 0;
    return true;
}

bool GlDevice::drawIndexedQuads(const Texture* texture, int quadCount) {
    if (!m_quadBuffers || quadCount < 1 || quadCount > m_quadReady) {
        m_lastError = !m_quadBuffers ? "no quad buffers" : "quad count out of range";
        return false;
    }
    if (texture == nullptr || texture->handle == 0) {
        m_lastError = "no texture";
        return false;
    }
    if (m_clip.w <= 0 || m_clip.h <= 0) return true;
    if (!texture->deviceFilled) {
        uploadTexture(const_cast<Texture*>(texture), 0, 0, texture->width, texture->height);
    }
    if (static_cast<int>(m_vertices.size()) + quadCount * 4 > kMaxVertices) submit();
    Command& c = pushCommand(Kind::Sprites);
    c.texture = texture;
    c.needsFilter = true;  // the quads' corners are not looked at
    c.count = quadCount;
    for (int q = 0; q < quadCount * 4; ++q) {
        const QuadVertex& v = m_quadVertices[static_cast<std::size_t>(q)];
        const uint32_t color = (static_cast<uint32_t>(v.a) << 24) | (static_cast<uint32_t>(v.r) << 16) |
                               (static_cast<uint32_t>(v.g) << 8) | v.b;
        m_vertices.push_back({v.x, v.y, v.u, v.v, color});
    }
    if (m_plan == DrawPlan::EachAlone) submit();
    return true;
}

}  // namespace

void prepareGlWindow() {
    static bool libraryHeld = false;
    if (!libraryHeld) {
        // Held for the whole run: the driver is loaded once, not again for every window.
        libraryHeld = SDL_GL_LoadLibrary(nullptr) == 0;
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

void refuseSwapIntervalsForTests(bool refuse) {
    g_refuseSwapIntervals = refuse;
}

std::unique_ptr<RenderDevice> createGlDevice(Window& window, int width, int height, DeviceError& error,
                                             std::string& reason) {
    error = DeviceError::None;
    reason.clear();
    auto device = std::make_unique<GlDevice>(window, width, height);
    if (!device->create(error, reason)) {
        return nullptr;
    }
    return device;
}

}  // namespace platform
