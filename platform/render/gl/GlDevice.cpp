#include "platform/render/gl/GlDevice.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/Debug.h"

// The browser's GL headers (WebGL 2) lack the desktop swizzle; its luminance-alpha path never
// asks for it, but the desktop branch that does is compiled there too.
#ifndef GL_TEXTURE_SWIZZLE_RGBA
#define GL_TEXTURE_SWIZZLE_RGBA 0x8E46
#endif

namespace platform {

namespace {

const char* kVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_vp;
uniform vec4 u_mainST;
out vec2 v_uv;
out vec2 v_meshUv;
out vec4 v_color;
flat out float v_untex;
void main() {
    // Geometry marked untextured (both coordinates at kUntexturedUv) reads white.
    v_untex = a_uv.x <= -1.0e5 && a_uv.y <= -1.0e5 ? 1.0 : 0.0;
    v_meshUv = a_uv;
    v_uv = a_uv * u_mainST.xy + u_mainST.zw;
    v_color = a_color;
    gl_Position = u_vp * vec4(a_pos, 1.0);
}
)";

const char* kFragmentCommon = R"(
in vec2 v_uv;
in vec2 v_meshUv;
in vec4 v_color;
flat in float v_untex;
uniform sampler2D u_tex0;
uniform sampler2D u_tex1;
uniform vec4 u_color;
uniform vec4 u_tint;
uniform vec4 u_params;
uniform vec4 u_color1;
uniform vec4 u_color2;
uniform vec4 u_screen;
uniform vec4 u_time;
out vec4 o_color;
)";

const char* GeometryBody(DeviceProgram p);

// The full-screen passes draw one triangle over the viewport with the geometry programs' vertex
// shader and read the same fragment inputs as the sprite programs, each to the same extent:
// llvmpipe builds a triangle-setup routine for each set of inputs (and of the vertex shader's
// outputs) at its first use, about 10 ms of LLVM each and never kept in Mesa's shader cache, and
// the first frame's bloom would otherwise wait for one of its own. The triangle is white and not
// marked untextured, so the passes' output is the same to the bit.
std::string FragmentBody(DeviceProgram p, bool fullscreen) {
    std::string body = GeometryBody(p);
    const size_t at = body.find("void main()");
    if (!fullscreen || at == std::string::npos) return body;
    body.replace(at, std::strlen("void main()"), "void passMain()");
    return body +
           "\nvoid main() { passMain(); o_color = mix(o_color, vec4(1.0), v_untex) * v_color; }";
}

const char* GeometryBody(DeviceProgram p) {
    switch (p) {
        case DeviceProgram::Sprite:
            return "void main() { o_color = mix(texture(u_tex0, v_uv), vec4(1.0), v_untex) * "
                   "v_color * u_color; }";
        case DeviceProgram::Additive:
            return "void main() { o_color = 2.0 * v_color * u_tint * mix(texture(u_tex0, v_uv), "
                   "vec4(1.0), v_untex); }";
        case DeviceProgram::Cutoff:
            return "void main() { vec4 t = texture(u_tex0, v_uv); if (t.a < u_params.x) discard;"
                   " o_color = vec4(t.rgb, 1.0) * v_color * u_color; }";
        case DeviceProgram::Gradient:
            return "void main() { vec4 g = mix(u_color2, u_color1, clamp(v_meshUv.y, 0.0, 1.0));"
                   " o_color = texture(u_tex0, v_uv) * v_color * g; }";
        case DeviceProgram::Distortion:
            // A ring-shaped displacement of the frame behind the mesh: strongest half-way out from
            // the mesh's centre, along the radius, scaled by the texture's alpha (a pattern that
            // can scroll) and by the strength in u_params.xy.
            return R"(void main() {
    vec2 d = v_meshUv - vec2(0.5);
    float r = length(d) * 2.0;
    if (r > 1.0) discard;
    float profile = sin(r * 3.14159265);
    float pattern = texture(u_tex0, v_uv + u_params.zw * u_time.x).a;
    vec2 dir = r > 1e-4 ? vec2(d.x, -d.y) / (r * 0.5) : vec2(0.0);
    vec2 offset = dir * profile * pattern * length(u_params.xy) * 0.1;
    vec2 suv = (gl_FragCoord.xy - u_screen.xy) * u_screen.zw;
    o_color = vec4(texture(u_tex1, suv - offset).rgb, 1.0);
})";
        case DeviceProgram::Invert:
            return "void main() { o_color = u_color * v_color; }";
        case DeviceProgram::Text:
            // Text reads the sprite programs' inputs (it honours the untextured mark as they do):
            // llvmpipe builds a triangle-setup routine for each set of fragment inputs at its
            // first use, about 10 ms of LLVM each and not kept in Mesa's shader cache, and the
            // loading screen's first frame would wait for one more.
            return R"(void main() {
    float d = mix(texture(u_tex0, v_uv).r, 1.0, v_untex);
    float w = max(fwidth(d) * 0.7, 1e-4);
    float a = smoothstep(0.5 - w, 0.5 + w, d);
    vec4 c = v_color * u_color;
    o_color = vec4(c.rgb, c.a * a);
})";
        case DeviceProgram::Copy:
            return "void main() { o_color = texture(u_tex0, v_uv) * u_color; }";
        case DeviceProgram::BloomPrefilter:
            // Four bilinear taps params.y texels off the centre cover the block of source pixels
            // behind one target pixel (4x4 at an offset of 1, 2x2 at 0.5), so a single bright
            // pixel is never skipped by the downsampling; what exceeds params.x is kept.
            return R"(void main() {
    vec2 texel = 1.0 / vec2(textureSize(u_tex0, 0));
    float o = u_params.y;
    vec3 c = texture(u_tex0, v_uv + texel * vec2(-o, -o)).rgb + texture(u_tex0, v_uv + texel * vec2(o, -o)).rgb
           + texture(u_tex0, v_uv + texel * vec2(-o, o)).rgb + texture(u_tex0, v_uv + texel * vec2(o, o)).rgb;
    c = max(c * 0.25 - vec3(u_params.x), vec3(0.0));
    o_color = vec4(c, 1.0);
})";
        case DeviceProgram::Blur:
            // The 9-tap Gaussian in five fetches: each off-centre fetch lands between two taps
            // so that bilinear filtering weighs them (fill rate is what software and mobile GPUs
            // lack most).
            return R"(void main() {
    vec2 step = u_params.xy;
    vec4 s = texture(u_tex0, v_uv) * 0.2270270270;
    s += (texture(u_tex0, v_uv + step * 1.3846153846) + texture(u_tex0, v_uv - step * 1.3846153846)) * 0.3162162162;
    s += (texture(u_tex0, v_uv + step * 3.2307692308) + texture(u_tex0, v_uv - step * 3.2307692308)) * 0.0702702703;
    o_color = s;
})";
        case DeviceProgram::BloomComposite:
            // The frame is read texel for texel (the output has its size); the glow is upsampled
            // bilinearly. params.y = 1 screens the glow on (s + b (1 - s), in 0..1), 0 adds it.
            return R"(void main() {
    vec4 s = texelFetch(u_tex0, ivec2(gl_FragCoord.xy), 0);
    vec3 b = texture(u_tex1, v_uv).rgb * u_params.x;
    vec3 screened = clamp(s.rgb, 0.0, 1.0);
    vec3 c = mix(s.rgb, screened, u_params.y) + b * (vec3(1.0) - screened * u_params.y);
    o_color = vec4(mix(c, clamp(c, 0.0, 1.0), u_params.y), s.a);
})";
        default:
            return "void main() { o_color = vec4(1.0, 0.0, 1.0, 1.0); }";
    }
}

GLuint Compile(GLenum type, const std::string& src, std::string& log) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

struct GlDevice::Program {
    GLuint id = 0;
    GLint vp = -1, color = -1, tint = -1, params = -1, color1 = -1, color2 = -1, mainST = -1,
          screen = -1, time = -1;
    // the values its uniforms hold (once known), in Use's order
    mutable bool known = false;
    mutable Matrix4x4 vpValue;
    mutable Vector4 values[8];
    ~Program() {
        if (id) glDeleteProgram(id);
    }
};

GlDevice::GlDevice(bool es, void* window, bool offscreenWindow, int offscreenWidth,
                   int offscreenHeight)
    : es_(es),
      window_(window),
      offscreenWindow_(offscreenWindow),
      offscreenWidth_(offscreenWidth),
      offscreenHeight_(offscreenHeight) {
    const char* t = std::getenv("PULSEHOP_GL_PASS_TIMES");
    timing_ = t && *t && std::string(t) != "0";
}

void GlDevice::PassBegin() {
    if (!timing_) return;
    glFinish();
    passStart_ = std::chrono::steady_clock::now();
}

void GlDevice::PassEnd(const char* what, int program) {
    if (!timing_) return;
    glFinish();
    std::string key = std::string("target ") + std::to_string(target_) + " " + what;
    if (program >= 0) key += " program " + std::to_string(program);
    passMs_[key] +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - passStart_)
            .count();
}

GlDevice::~GlDevice() {
    if (timing_ && frames_ > 0) {
        std::string report =
            "renderer: mean pass times over " + std::to_string(frames_) + " frames (ms):";
        double total = 0;
        for (auto& [k, ms] : passMs_) {
            char line[160];
            std::snprintf(line, sizeof line, "\n  %-40s %8.3f", k.c_str(), ms / frames_);
            report += line;
            total += ms;
        }
        char line[80];
        std::snprintf(line, sizeof line, "\n  %-40s %8.3f", "all passes", total / frames_);
        report += line;
        std::snprintf(line, sizeof line, "\n  %-40s %8.1f",
                      "program, uniform, texture and vertex array calls",
                      static_cast<double>(stateCalls_) / frames_);
        Debug::Log(report + line);
    }
    for (size_t i = 1; i < targets_.size(); ++i) DestroyTarget(static_cast<TargetId>(i));
    FreeTarget(targets_[0]);
    programs_.clear();
    fullscreen_.clear();
    for (void* f : fence_)
        if (f) glDeleteSync(static_cast<GLsync>(f));
    for (unsigned& b : vbo_)
        if (b) glDeleteBuffers(1, &b);
    for (unsigned& b : ibo_)
        if (b) glDeleteBuffers(1, &b);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (fullscreenVao_) glDeleteVertexArrays(1, &fullscreenVao_);
    if (fullscreenVbo_) glDeleteBuffers(1, &fullscreenVbo_);
}

bool GlDevice::ExpectedPairing(DeviceProgram p, bool fullscreen) {
    return fullscreen == (static_cast<int>(p) >= static_cast<int>(DeviceProgram::Copy));
}

const GlDevice::Program* GlDevice::Build(DeviceProgram which, bool fs) {
    std::unique_ptr<Program>& slot = (fs ? fullscreen_ : programs_)[static_cast<size_t>(which)];
    if (slot) return slot.get();
    slot = std::make_unique<Program>();
    Program* p = slot.get();
    const std::string preamble =
        es_ ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
            : "#version 330 core\n";
    const int i = static_cast<int>(which);
    std::string log;
    GLuint v = Compile(GL_VERTEX_SHADER, preamble + kVertex, log);
    GLuint f =
        v ? Compile(GL_FRAGMENT_SHADER, preamble + kFragmentCommon + FragmentBody(which, fs), log)
          : 0;
    if (!v || !f) {
        if (v) glDeleteShader(v);
        // Reported once: the slot stays, without a program, and draws with it are skipped.
        Debug::LogError("renderer: shader " + std::to_string(i) + " does not compile: " + log);
        return p;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, v);
    glAttachShader(id, f);
    glBindAttribLocation(id, 0, "a_pos");
    glBindAttribLocation(id, 1, "a_uv");
    glBindAttribLocation(id, 2, "a_color");
    glLinkProgram(id);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(id, sizeof buf, nullptr, buf);
        Debug::LogError(std::string("renderer: shader program does not link: ") + buf);
        glDeleteProgram(id);
        return p;
    }
    p->id = id;
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glUseProgram(id);
    glUniform1i(glGetUniformLocation(id, "u_tex0"), 0);
    glUniform1i(glGetUniformLocation(id, "u_tex1"), 1);
    glUseProgram(static_cast<GLuint>(current));
    p->vp = glGetUniformLocation(id, "u_vp");
    p->color = glGetUniformLocation(id, "u_color");
    p->tint = glGetUniformLocation(id, "u_tint");
    p->params = glGetUniformLocation(id, "u_params");
    p->color1 = glGetUniformLocation(id, "u_color1");
    p->color2 = glGetUniformLocation(id, "u_color2");
    p->mainST = glGetUniformLocation(id, "u_mainST");
    p->screen = glGetUniformLocation(id, "u_screen");
    p->time = glGetUniformLocation(id, "u_time");
    return p;
}

void GlDevice::BuildOneExpected() {
    for (int i = 0; i < static_cast<int>(DeviceProgram::Count); ++i) {
        const auto p = static_cast<DeviceProgram>(i);
        const bool fs = ExpectedPairing(p, true);
        if (!(fs ? fullscreen_ : programs_)[static_cast<size_t>(i)]) {
            Build(p, fs);
            return;
        }
    }
    warmed_ = true;
}

// Programs are built when first drawn with, and the ones a frame is expected to use in the
// frames after the first (one a frame): the first frame waits only for its own, and the
// pairings nothing draws with (a geometry shader's program behind the full-screen triangle, or
// the reverse) are never built, which on a software driver keeps a megabyte or so of compiled
// code each out of memory.
namespace {
// Where the bound vertex array finds position, texture coordinates and colour: in the bound
// buffer, vertices from byte `base` on.
void PointAttributes(size_t base) {
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(base + offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(base + offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(base + offsetof(Vertex, r)));
}
}  // namespace

bool GlDevice::Init() {
    const int n = static_cast<int>(DeviceProgram::Count);
    programs_.resize(static_cast<size_t>(n));
    fullscreen_.resize(static_cast<size_t>(n));
    // One now: a context that cannot build the simplest program is unusable.
    if (!Build(DeviceProgram::Sprite, false)->id) return false;
    glGenVertexArrays(1, &vao_);
    glGenVertexArrays(1, &fullscreenVao_);
    glGenBuffers(1, &fullscreenVbo_);
    glGenBuffers(2, vbo_);
    glGenBuffers(2, ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_[0]);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    PointAttributes(0);
    // The full-screen triangle: v_uv runs 0..1 bottom to top over the viewport.
    const Vertex corners[3] = {
        {-1, -1, 0, 0, 0, 1, 1, 1, 1}, {3, -1, 0, 2, 0, 1, 1, 1, 1}, {-1, 3, 0, 0, 2, 1, 1, 1, 1}};
    glBindVertexArray(fullscreenVao_);
    glBindBuffer(GL_ARRAY_BUFFER, fullscreenVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    PointAttributes(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_[0]);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_SCISSOR_TEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return true;
}

int GlDevice::drawableWidth() const {
    if (offscreenWindow_ && offscreenWidth_ > 0) return offscreenWidth_;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    return w;
}
int GlDevice::drawableHeight() const {
    if (offscreenWindow_ && offscreenHeight_ > 0) return offscreenHeight_;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    return h;
}

TextureId GlDevice::CreateTexture(int w, int h, TextureFormat f, const void* pixels,
                                  FilterMode filter, TextureWrapMode wrap) {
    GLuint t = 0;
    glGenTextures(1, &t);
    BindTexture(0, t);
    GLint gf = filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint gw = wrap == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, gf);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, gf);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, gw);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, gw);
    formats_[t] = f;
    if (f == TextureFormat::R8) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    } else if (f == TextureFormat::LA8 && es_) {
        // OpenGL ES (and WebGL 2) still have luminance-alpha, two bytes a texel sampled as
        // (L, L, L, A).
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, w, h, 0, GL_LUMINANCE_ALPHA,
                     GL_UNSIGNED_BYTE, pixels);
    } else if (f == TextureFormat::LA8) {
        // The desktop core profile has not: two channels read back as grey and alpha.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, w, h, 0, GL_RG, GL_UNSIGNED_BYTE, pixels);
        const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    return t;
}

void GlDevice::UpdateTexture(TextureId id, int x, int y, int w, int h, const void* pixels) {
    BindTexture(0, id);
    auto it = formats_.find(id);
    const TextureFormat f = it != formats_.end() ? it->second : TextureFormat::RGBA8;
    const GLenum fmt = f == TextureFormat::R8    ? GL_RED
                       : f != TextureFormat::LA8 ? GL_RGBA
                       : es_                     ? GL_LUMINANCE_ALPHA
                                                 : GL_RG;
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, fmt, GL_UNSIGNED_BYTE, pixels);
}

void GlDevice::DestroyTexture(TextureId id) {
    GLuint t = id;
    if (t) glDeleteTextures(1, &t);
    // GL unbinds a deleted texture from every unit
    for (TextureId& b : bound_)
        if (b == id) b = 0;
    formats_.erase(id);
}

GlDevice::Target GlDevice::MakeTarget(int w, int h) {
    Target t;
    t.width = w, t.height = h;
    t.texture = CreateTexture(w, h, TextureFormat::RGBA8, nullptr, FilterMode::Bilinear,
                              TextureWrapMode::Clamp);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Debug::LogError("renderer: render target " + std::to_string(w) + "x" + std::to_string(h) +
                        " is incomplete");
    return t;
}

void GlDevice::FreeTarget(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.texture) DestroyTexture(t.texture);
    t = Target{};
}

TargetId GlDevice::CreateTarget(int w, int h) {
    Target t = MakeTarget(w, h);
    for (size_t i = 1; i < targets_.size(); ++i)
        if (!targets_[i].fbo) {
            targets_[i] = t;
            return static_cast<TargetId>(i);
        }
    targets_.push_back(t);
    return static_cast<TargetId>(targets_.size() - 1);
}

void GlDevice::EnsureWindowTarget() const {
    if (!offscreenWindow_ || targets_[0].fbo) return;
    // Only the targets change: making one is no change to what the device is.
    targets_[0] = const_cast<GlDevice*>(this)->MakeTarget(std::max(1, drawableWidth()),
                                                          std::max(1, drawableHeight()));
}

TextureId GlDevice::TargetTexture(TargetId id) const {
    if (id == 0) EnsureWindowTarget();
    return id < targets_.size() ? targets_[id].texture : 0;
}

void GlDevice::DestroyTarget(TargetId id) {
    if (id == 0 || id >= targets_.size() || !targets_[id].fbo) return;
    FreeTarget(targets_[id]);
}

void GlDevice::BeginFrame() {
    draws_ = 0;
    ++frames_;
    if (!warmed_ && frames_ > 1) BuildOneExpected();
    if (offscreenWindow_) {
        int w = std::max(1, drawableWidth()), h = std::max(1, drawableHeight());
        Target& win = targets_[0];
        if (win.fbo && (win.width != w || win.height != h)) FreeTarget(win);  // made again on use
    }
}

void GlDevice::SetTarget(TargetId target, DeviceRect vp) {
    if (target == 0) EnsureWindowTarget();
    target_ = target;
    glBindFramebuffer(GL_FRAMEBUFFER, target < targets_.size() ? targets_[target].fbo : 0);
    glViewport(vp.x, vp.y, vp.width, vp.height);
    glScissor(vp.x, vp.y, vp.width, vp.height);
}

void GlDevice::Clear(Color c) {
    PassBegin();
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
    PassEnd("clear", -1);
}

void GlDevice::CopyToTexture(DeviceRect r, TextureId texture, int dstX, int dstY) {
    BindTexture(0, texture);
    PassBegin();
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, dstX, dstY, r.x, r.y, r.width, r.height);
    PassEnd("copy", -1);
}

namespace {
// The stretch of `bytes` at `offset` of the bound buffer, which no pending draw reads, mapped
// for writing at once; null where buffers cannot be mapped (or for nothing to write).
void* MapStretch(GLenum target, size_t offset, size_t bytes) {
    if (bytes == 0) return nullptr;
#ifdef __EMSCRIPTEN__
    // WebGL 2 maps no buffers: its bufferSubData is the one way in.
    (void)target, (void)offset;
    return nullptr;
#else
    return glMapBufferRange(
        target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
        GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
#endif
}

// Ends the write into a stretch MapStretch gave (there is none in the browser).
void UnmapStretch(GLenum target) {
#ifdef __EMSCRIPTEN__
    (void)target;
#else
    glUnmapBuffer(target);
#endif
}
}  // namespace

// The geometry of each pass goes into the next free stretch of a pair of buffers, written
// without waiting for the draws before it (they read earlier stretches). When a pass no longer
// fits, the other pair takes over from its start once the draws that read it have ended (a
// fence set when it was left; several passes ago, so in practice it has long passed), and no
// store is allocated. Orphaning the buffers
// for every pass, as before, made the driver allocate (and fault in) a fresh store several
// times a frame.
void GlDevice::UploadGeometry(const Vertex* v, size_t nv, const uint32_t* idx, size_t ni) {
    Vertex* dv = nullptr;
    uint32_t* di = nullptr;
    BeginGeometry(nv, ni, dv, di);
    if (nv) std::memcpy(dv, v, nv * sizeof(Vertex));
    if (ni) std::memcpy(di, idx, ni * sizeof(uint32_t));
    EndGeometry();
}

bool GlDevice::BeginGeometry(size_t nv, size_t ni, Vertex*& v, uint32_t*& idx) {
    BindVertexArray(vao_);
    const size_t vb = nv * sizeof(Vertex), ib = ni * sizeof(uint32_t);
    // Room for several passes of the largest seen.
    constexpr size_t kPasses = 8;
    if (vb > vboSize_ / kPasses || ib > iboSize_ / kPasses) {
        vboSize_ = std::max(vboSize_, vb * kPasses);
        iboSize_ = std::max(iboSize_, ib * kPasses);
        for (int i = 0; i < 2; ++i) {
            glBindBuffer(GL_ARRAY_BUFFER, vbo_[i]);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboSize_), nullptr,
                         GL_STREAM_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_[i]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(iboSize_), nullptr,
                         GL_STREAM_DRAW);
        }
        vboAt_ = iboAt_ = 0;
    } else if (vboAt_ + vb > vboSize_ || iboAt_ + ib > iboSize_) {
        if (fence_[buffer_]) glDeleteSync(static_cast<GLsync>(fence_[buffer_]));
        fence_[buffer_] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        buffer_ ^= 1;
        if (fence_[buffer_]) {
            glClientWaitSync(static_cast<GLsync>(fence_[buffer_]), GL_SYNC_FLUSH_COMMANDS_BIT,
                             GLuint64{1000000000});
            glDeleteSync(static_cast<GLsync>(fence_[buffer_]));
            fence_[buffer_] = nullptr;
        }
        vboAt_ = iboAt_ = 0;
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_[buffer_]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_[buffer_]);
    writeBytes_[0] = vb, writeBytes_[1] = ib;
    mapped_[0] = MapStretch(GL_ARRAY_BUFFER, vboAt_, vb);
    mapped_[1] = MapStretch(GL_ELEMENT_ARRAY_BUFFER, iboAt_, ib);
    // Where a stretch cannot be mapped, it is written from scratch memory as the pass ends.
    if (!mapped_[0]) scratchV_.resize(nv);
    if (!mapped_[1]) scratchI_.resize(ni);
    v = mapped_[0] ? static_cast<Vertex*>(mapped_[0]) : scratchV_.data();
    idx = mapped_[1] ? static_cast<uint32_t*>(mapped_[1]) : scratchI_.data();
    return true;
}

void GlDevice::EndGeometry() {
    // Both buffers are still bound: nothing else touches the device between the two calls.
    if (mapped_[0])
        UnmapStretch(GL_ARRAY_BUFFER);
    else if (writeBytes_[0])
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(vboAt_),
                        static_cast<GLsizeiptr>(writeBytes_[0]), scratchV_.data());
    if (mapped_[1])
        UnmapStretch(GL_ELEMENT_ARRAY_BUFFER);
    else if (writeBytes_[1])
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(iboAt_),
                        static_cast<GLsizeiptr>(writeBytes_[1]), scratchI_.data());
    mapped_[0] = mapped_[1] = nullptr;
    // Indices count from the pass's first vertex: the attributes start there.
    PointAttributes(vboAt_);
    indexBase_ = iboAt_;
    // Both stay aligned for any attribute or index read.
    vboAt_ += (writeBytes_[0] + 15) & ~size_t{15};
    iboAt_ += (writeBytes_[1] + 15) & ~size_t{15};
}

void GlDevice::ApplyBlend(BlendMode b) {
    if (blend_ == static_cast<int>(b)) return;
    blend_ = static_cast<int>(b);
    switch (b) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            return;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Invert:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Add:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Screen:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_ONE_MINUS_DST_COLOR, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Multiply:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
            break;
    }
    glBlendEquation(GL_FUNC_ADD);
}

void GlDevice::BindTexture(int unit, TextureId id) {
    if (bound_[unit] == id) return;
    if (activeUnit_ != unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        activeUnit_ = unit;
        ++stateCalls_;
    }
    glBindTexture(GL_TEXTURE_2D, id);
    bound_[unit] = id;
    ++stateCalls_;
}

void GlDevice::BindVertexArray(unsigned vao) {
    if (boundVao_ == vao) return;
    glBindVertexArray(vao);
    boundVao_ = vao;
    ++stateCalls_;
}

// Uniforms are state of their program, which only this device sets: each is set when its
// value differs from what the program holds, the program bound when it is not already.
bool GlDevice::Use(DeviceProgram p, bool fs, BlendMode b, TextureId t0, TextureId t1,
                   const DeviceUniforms& u) {
    const Program& prog = *Build(p, fs);
    if (!prog.id) return false;
    if (program_ != prog.id) {
        glUseProgram(prog.id);
        program_ = prog.id;
        ++stateCalls_;
    }
    if (prog.vp >= 0 && (!prog.known || std::memcmp(prog.vpValue.m, u.viewProjection.m,
                                                    sizeof prog.vpValue.m) != 0)) {
        glUniformMatrix4fv(prog.vp, 1, GL_FALSE, u.viewProjection.m);
        prog.vpValue = u.viewProjection;
        ++stateCalls_;
    }
    const GLint locs[8] = {prog.color,  prog.tint,   prog.params, prog.color1,
                           prog.color2, prog.mainST, prog.screen, prog.time};
    const Vector4* values[8] = {&u.color,  &u.tint,      &u.params, &u.color1,
                                &u.color2, &u.mainTexST, &u.screen, &u.time};
    for (int i = 0; i < 8; ++i) {
        if (locs[i] < 0) continue;
        const Vector4& v = *values[i];
        if (prog.known && std::memcmp(&prog.values[i], &v, sizeof v) == 0) continue;
        glUniform4f(locs[i], v.x, v.y, v.z, v.w);
        prog.values[i] = v;
        ++stateCalls_;
    }
    prog.known = true;
    BindTexture(1, t1);
    BindTexture(0, t0);
    ApplyBlend(b);
    return true;
}

void GlDevice::Draw(const DrawCommand& c) {
    if (!Use(c.program, false, c.blend, c.textures[0], c.textures[1], *c.uniforms)) return;
    BindVertexArray(vao_);
    PassBegin();
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(indexBase_ + static_cast<uintptr_t>(c.firstIndex) *
                                                            sizeof(uint32_t)));
    PassEnd("draw", static_cast<int>(c.program));
    ++draws_;
}

void GlDevice::DrawFullscreen(DeviceProgram p, BlendMode b, TextureId t0, TextureId t1,
                              const DeviceUniforms& u) {
    DeviceUniforms overViewport = u;  // the triangle is in clip space, its uv as given
    overViewport.viewProjection = Matrix4x4::identity();
    overViewport.mainTexST = {1, 1, 0, 0};
    if (!Use(p, true, b, t0, t1, overViewport)) return;
    BindVertexArray(fullscreenVao_);
    PassBegin();
    glDrawArrays(GL_TRIANGLES, 0, 3);
    PassEnd("full-screen", static_cast<int>(p));
    ++draws_;
}

bool GlDevice::ReadPixels(TargetId target, DeviceRect r, uint8_t* out) {
    if (target == 0) EnsureWindowTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, target < targets_.size() ? targets_[target].fbo : 0);
    glReadPixels(r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    return glGetError() == GL_NO_ERROR;
}

void GlDevice::Present() {
    if (!offscreenWindow_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

}  // namespace platform
