// Frame time of a busy scene at 1080x1920: our renderer against SFML drawing the same content
// (sprites one draw each as SFML users write it, texts, particles as vertex arrays, bloom with
// SFML shaders and render textures). Both run on the same software rasteriser here; each frame
// waits for the GPU (glFinish) so the time is the whole frame's.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <SFML/Graphics.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/GeometrySink.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostEffects.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Texture.h"
#include "platform/render/demo/DemoScene.h"

namespace {

constexpr int kW = 1080, kH = 1920;
constexpr int kSprites = 2000, kTexts = 20, kSystems = 5;

// Our offscreen context at the benchmark's size, as the game runs without --screenshot.
bool StartOffscreen(benchmark::State& state) {
    platform::RenderConfig c;
    c.headless = true;
    c.width = kW;
    c.height = kH;
    c.vsync = 0;
    c.keepLastFrame = false;
    if (platform::RenderSystem::Start(c)) return true;
    state.SkipWithError("no offscreen context");
    return false;
}

void OurFrame(benchmark::State& state) {
    if (!StartOffscreen(state)) return;
    platform::Engine::Instance().Reset();
    auto scene =
        render_demo::BuildDemoScene({kSprites, kTexts, kSystems, true, true, false, false});
    for (int i = 0; i < 20; ++i)
        platform::Engine::Instance().Step(1.0 / 40.0);  // warm up particles
    for (auto _ : state) {
        render_demo::AnimateDemoScene(scene, platform::Time::time);
        platform::Engine::Instance().Step(1.0 / 40.0);
        platform::RenderSystem::Finish();
    }
    state.counters["draw_calls"] = platform::RenderSystem::lastDrawCalls();
    platform::Engine::Instance().Reset();
    platform::RenderSystem::Stop();
}

// --- SFML peer ---
const char* kThreshold = R"(uniform sampler2D src; uniform float threshold;
void main() { vec4 c = texture2D(src, gl_TexCoord[0].xy); gl_FragColor = vec4(max(c.rgb - threshold, 0.0), 1.0); })";
const char* kBlur = R"(uniform sampler2D src; uniform vec2 dir;
void main() { vec2 uv = gl_TexCoord[0].xy; vec4 s = texture2D(src, uv) * 0.2270270270;
 s += (texture2D(src, uv + dir * 1.3846153846) + texture2D(src, uv - dir * 1.3846153846)) * 0.3162162162;
 s += (texture2D(src, uv + dir * 3.2307692308) + texture2D(src, uv - dir * 3.2307692308)) * 0.0702702703;
 gl_FragColor = s; })";
const char* kComposite = R"(uniform sampler2D src; uniform sampler2D bloom; uniform float intensity;
void main() { vec2 uv = gl_TexCoord[0].xy; gl_FragColor = vec4(texture2D(src, uv).rgb + texture2D(bloom, uv).rgb * intensity, 1.0); })";

struct SfmlParticle {
    sf::Vector2f p, v;
    float age, life, size;
    sf::Color color;
};

void SfmlFrame(benchmark::State& state) {
    sf::RenderTexture frame, half1, half2, out;
    if (!frame.create(kW, kH) || !half1.create(kW / 4, kH / 4) || !half2.create(kW / 4, kH / 4) ||
        !out.create(kW, kH)) {
        state.SkipWithError(
            "SFML cannot make render textures (is there an X display? run under xvfb-run)");
        return;
    }
    half1.setSmooth(true), half2.setSmooth(true), frame.setSmooth(true);
    sf::Shader threshold, blur, composite;
    if (!threshold.loadFromMemory(kThreshold, sf::Shader::Fragment) ||
        !blur.loadFromMemory(kBlur, sf::Shader::Fragment) ||
        !composite.loadFromMemory(kComposite, sf::Shader::Fragment)) {
        state.SkipWithError("SFML shaders do not compile");
        return;
    }
    // the same atlas of four shapes
    sf::Image atlasImg;
    atlasImg.create(256, 64, sf::Color::Transparent);
    for (int cell = 0; cell < 4; ++cell)
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                float dx = (x + 0.5f) / 32 - 1, dy = (y + 0.5f) / 32 - 1,
                      r = std::sqrt(dx * dx + dy * dy);
                float d = cell == 0   ? r - 0.9f
                          : cell == 1 ? std::max(std::fabs(dx), std::fabs(dy)) - 0.85f
                          : cell == 2 ? std::fabs(r - 0.7f) - 0.2f
                                      : std::fabs(dx) + std::fabs(dy) - 0.95f;
                float a = std::clamp(0.5f - d * 32, 0.0f, 1.0f);
                atlasImg.setPixel(cell * 64 + x, y,
                                  sf::Color(255, 255, 255, static_cast<sf::Uint8>(a * 255)));
            }
    sf::Texture atlas;
    atlas.loadFromImage(atlasImg);
    atlas.setSmooth(true);
    const float ppu = kH / 8.0f;  // the playfield: 8 units tall
    auto toScreen = [&](float x, float y) { return sf::Vector2f((x + 2.25f) * ppu, kH - y * ppu); };
    std::vector<sf::Sprite> sprites;
    for (int i = 0; i < kSprites; ++i) {
        sf::Sprite s(atlas, sf::IntRect((i % 4) * 64, 0, 64, 64));
        s.setOrigin(32, 32);
        float fx = static_cast<float>((i * 37) % 97) / 97.0f,
              fy = static_cast<float>((i * 53) % 89) / 89.0f;
        s.setPosition(toScreen(-2.1f + fx * 4.2f, 0.2f + fy * 7.6f));
        float size = (0.12f + 0.2f * static_cast<float>((i * 13) % 7) / 7.0f) * ppu / 64;
        s.setScale(size, size);
        s.setColor(sf::Color(static_cast<sf::Uint8>(100 + i % 155), 120, 200));
        sprites.push_back(s);
    }
    sf::Font font;
    if (!font.loadFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")) {
        state.SkipWithError("no DejaVu font");
        return;
    }
    const char* lines[] = {"LEGEND", "Privet", "Score 128", "Tap To Start", "Omega", "Pulsehop"};
    std::vector<sf::Text> texts;
    for (int i = 0; i < kTexts; ++i) {
        // the same em size as our texts: 0.9 and 0.5 units at 240 px per unit
        sf::Text t(lines[i % 6], font, i == 0 ? 216 : 120);
        auto b = t.getLocalBounds();
        t.setOrigin(b.width / 2, b.height / 2);
        t.setPosition(toScreen(0, 7.2f - (i % 6) * 1.1f - (i / 6) * 0.15f));
        texts.push_back(t);
    }
    std::vector<std::vector<SfmlParticle>> systems(kSystems);
    std::vector<sf::VertexArray> arrays(kSystems, sf::VertexArray(sf::Quads));
    uint32_t rng = 12345;
    auto rnd = [&] {
        rng = rng * 1664525u + 1013904223u;
        return (rng >> 8) / 16777216.0f;
    };
    sf::RectangleShape full(sf::Vector2f(kW, kH)), halfRect(sf::Vector2f(kW / 4.0f, kH / 4.0f));
    const float dt = 1.0f / 40.0f;
    auto frameOnce = [&] {
        // particles: 60 per second per system, 0.8..1.6 s
        for (int s = 0; s < kSystems; ++s) {
            auto& ps = systems[s];
            for (int k = 0; k < 2; ++k)
                ps.push_back({toScreen(-1.5f + (s % 3) * 1.5f, 1.5f + (s / 3) * 3.0f),
                              {(rnd() - 0.5f) * 0.6f * ppu, -(0.8f + 1.2f * rnd()) * ppu},
                              0,
                              0.8f + 0.8f * rnd(),
                              (0.08f + 0.17f * rnd()) * ppu,
                              sf::Color(255, 200, 120)});
            size_t w = 0;
            for (auto& p : ps) {
                p.age += dt;
                if (p.age >= p.life) continue;
                p.v.y += 0.981f * ppu * dt;
                p.p += p.v * dt;
                ps[w++] = p;
            }
            ps.resize(w);
            auto& va = arrays[s];
            va.resize(ps.size() * 4);
            for (size_t i = 0; i < ps.size(); ++i) {
                float h = ps[i].size * 0.5f * (1 - 0.7f * ps[i].age / ps[i].life);
                sf::Color c = ps[i].color;
                c.a = static_cast<sf::Uint8>(255 * (1 - ps[i].age / ps[i].life));
                const sf::Vector2f corners[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
                const sf::Vector2f uvs[4] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
                for (int k = 0; k < 4; ++k)
                    va[i * 4 + k] = sf::Vertex(ps[i].p + corners[k], c, uvs[k]);
            }
        }
        frame.clear(sf::Color(13, 10, 30));
        for (auto& s : sprites) frame.draw(s);
        sf::RenderStates add(sf::BlendAdd);
        add.texture = &atlas;
        for (auto& va : arrays) frame.draw(va, add);
        for (auto& t : texts) frame.draw(t);
        frame.display();
        // bloom: threshold at quarter size (the game's cheap mode), two blur iterations, composite
        threshold.setUniform("src", frame.getTexture());
        threshold.setUniform("threshold", 0.55f);
        halfRect.setTexture(&frame.getTexture(), true);
        half1.draw(halfRect, &threshold);
        half1.display();
        for (int it = 0; it < 2; ++it) {
            blur.setUniform("src", half1.getTexture());
            blur.setUniform("dir", sf::Glsl::Vec2(2.0f / (kW / 4), 0));
            halfRect.setTexture(&half1.getTexture(), true);
            half2.draw(halfRect, &blur);
            half2.display();
            blur.setUniform("src", half2.getTexture());
            blur.setUniform("dir", sf::Glsl::Vec2(0, 2.0f / (kH / 4)));
            halfRect.setTexture(&half2.getTexture(), true);
            half1.draw(halfRect, &blur);
            half1.display();
        }
        composite.setUniform("src", frame.getTexture());
        composite.setUniform("bloom", half1.getTexture());
        composite.setUniform("intensity", 1.2f);
        full.setTexture(&frame.getTexture(), true);
        out.draw(full, &composite);
        out.display();
    };
    for (int i = 0; i < 20; ++i) frameOnce();
    // Mesa's no-op driver crashes as SFML tears its GL objects down: there the peer times
    // three runs of 2,000 frames itself, prints their median, and the process ends (run
    // OurFrame in a process of its own).
    if (std::getenv("GALLIUM_NOOP") && std::string(std::getenv("GALLIUM_NOOP")) == "true") {
        std::vector<double> ms;
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < 2000; ++i) {
                frameOnce();
                out.setActive(true);
                glFinish();
            }
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count() /
                2000);
        }
        std::sort(ms.begin(), ms.end());
        std::printf(
            "SfmlFrame on the no-op driver: %.4f ms a frame (median of 3 runs of 2,000 frames)\n",
            ms[1]);
        std::fflush(stdout);
        std::_Exit(0);
    }
    for (auto _ : state) {
        frameOnce();
        out.setActive(true);
        glFinish();
    }
    state.counters["draw_calls"] = kSprites + kTexts + kSystems + 1 + 1 + 4 + 1;
}
BENCHMARK(SfmlFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
// SFML runs first: after our SDL video shutdown it cannot open the X display again.
BENCHMARK(OurFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// A program of the floor benchmarks, with the version line this context wants.
GLuint FloorProgram(const std::string& vsBody, const std::string& fsBody) {
    bool es = std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).find("ES") !=
              std::string::npos;
    std::string pre = es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    auto compile = [](GLenum type, const std::string& src) {
        GLuint sh = glCreateShader(type);
        const char* p = src.c_str();
        glShaderSource(sh, 1, &p, nullptr);
        glCompileShader(sh);
        return sh;
    };
    GLuint prog = glCreateProgram();
    GLuint shaders[] = {compile(GL_VERTEX_SHADER, pre + vsBody),
                        compile(GL_FRAGMENT_SHADER, pre + fsBody)};
    for (GLuint sh : shaders) glAttachShader(prog, sh);
    glLinkProgram(prog);
    for (GLuint sh : shaders) glDeleteShader(sh);
    return prog;
}

const char* kFloorVs =
    "layout(location=0) in vec2 p; layout(location=1) in vec2 uv; layout(location=2) in vec4 col;"
    " out vec2 v_uv; out vec4 v_col; void main() { v_uv = uv; v_col = col; gl_Position = vec4(p, "
    "0.0, 1.0); }";

// What the rasteriser needs for the sprites' pixels alone: the same 2,000 squares as plain
// quads in one draw call, the simplest tinted-texture shader, straight-alpha blending, into a
// cleared 1080x1920 target, through raw GL in our offscreen context. No renderer does less
// work for these sprites on this driver; it bounds how far a frame of the scene can drop.
void SpritePixelsFloor(benchmark::State& state) {
    if (!StartOffscreen(state)) return;
    GLuint prog = FloorProgram(kFloorVs,
                               "in vec2 v_uv; in vec4 v_col; uniform sampler2D t; out vec4 o;"
                               " void main() { o = texture(t, v_uv) * v_col; }");
    std::vector<uint8_t> disc(64 * 64 * 4, 255);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float dx = (x + 0.5f) / 32 - 1, dy = (y + 0.5f) / 32 - 1;
            disc[(y * 64 + x) * 4 + 3] = static_cast<uint8_t>(
                std::clamp(0.5f - (std::sqrt(dx * dx + dy * dy) - 0.9f) * 32, 0.0f, 1.0f) * 255);
        }
    GLuint tex = 0, target = 0, fbo = 0, vbo = 0, vao = 0;
    auto makeTexture = [](GLuint& t, int w, int h, const void* px) {
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    };
    makeTexture(target, kW, kH, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    makeTexture(tex, 64, 64, disc.data());
    std::vector<float> v;  // x, y, u, v, r, g, b, a per vertex, two triangles a square
    const float ppu = kH / 8.0f;
    for (int i = 0; i < kSprites; ++i) {
        float fx = static_cast<float>((i * 37) % 97) / 97.0f,
              fy = static_cast<float>((i * 53) % 89) / 89.0f;
        float cx = (-2.1f + fx * 4.2f + 2.25f) * ppu, cy = (0.2f + fy * 7.6f) * ppu;
        float h = (0.12f + 0.2f * static_cast<float>((i * 13) % 7) / 7.0f) * ppu / 2;
        float x0 = (cx - h) / (kW / 2.0f) - 1, x1 = (cx + h) / (kW / 2.0f) - 1;
        float y0 = (cy - h) / (kH / 2.0f) - 1, y1 = (cy + h) / (kH / 2.0f) - 1;
        const float q[6][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x0, y1, 0, 1},
                               {x0, y1, 0, 1}, {x1, y0, 1, 0}, {x1, y1, 1, 1}};
        for (auto& k : q) v.insert(v.end(), {k[0], k[1], k[2], k[3], 0.8f, 0.5f, 0.9f, 1.0f});
    }
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
    glUseProgram(prog);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, kW, kH);
    for (auto _ : state) {
        glClearColor(0.05f, 0.04f, 0.12f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 8));
        glFinish();
    }
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    glDeleteTextures(1, &target);
    glDeleteProgram(prog);
    platform::RenderSystem::Stop();
}
BENCHMARK(SpritePixelsFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The floors of the frame's other passes, from the demo scene's own geometry: its texts and its
// particles as our renderer lays them out, each kind in one draw call with the simplest shader
// that draws those pixels (a distance-field edge for the glyphs, a tinted texture added on for
// the particles), and the bloom's passes at the sizes our bloom uses, each a single texture
// read. With SpritePixelsFloor they add up to what no renderer of this scene can go below on
// this driver; the run prints our frame's ratio to their sum.
struct FloorGl {
    GLuint prog = 0, vao = 0, vbo = 0;
    GLsizei count = 0;
    ~FloorGl() {
        if (vbo) glDeleteBuffers(1, &vbo);
        if (vao) glDeleteVertexArrays(1, &vao);
        if (prog) glDeleteProgram(prog);
    }
};

// Geometry of some of the scene's renderers, as our renderer emits it, in clip space.
void SceneGeometry(const std::vector<platform::Renderer*>& renderers, const platform::Camera& cam,
                   FloorGl& gl, platform::Texture*& texture) {
    platform::GeometrySink sink;
    for (platform::Renderer* r : renderers) r->Emit(sink, cam);
    const platform::Matrix4x4 vp = cam.projectionMatrix() * cam.worldToCameraMatrix();
    std::vector<float> v;
    for (uint32_t i : sink.indices()) {
        const platform::Vertex& x = sink.vertices()[i];
        platform::Vector4 c = vp * platform::Vector4(x.x, x.y, x.z, 1);
        v.insert(v.end(), {c.x / c.w, c.y / c.w, x.u, x.v, x.r, x.g, x.b, x.a});
    }
    texture = sink.batches().empty() ? nullptr : sink.batches().front().texture;
    glGenVertexArrays(1, &gl.vao);
    glBindVertexArray(gl.vao);
    glGenBuffers(1, &gl.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, gl.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
    gl.count = static_cast<GLsizei>(v.size() / 8);
}

enum class FloorKind { Texts, Particles };

void GeometryFloor(benchmark::State& state, FloorKind kind) {
    if (!StartOffscreen(state)) return;
    platform::Engine::Instance().Reset();
    auto scene =
        render_demo::BuildDemoScene({kSprites, kTexts, kSystems, true, true, false, false});
    for (int i = 0; i < 20; ++i) platform::Engine::Instance().Step(1.0 / 40.0);
    std::vector<platform::Renderer*> rs;
    if (kind == FloorKind::Texts)
        for (auto* t : scene.texts) rs.push_back(t);
    else
        for (auto* p : scene.particles) rs.push_back(p);
    {
        FloorGl gl;
        platform::Texture* tex = nullptr;
        SceneGeometry(rs, *scene.camera, gl, tex);
        const std::string fs =
            kind == FloorKind::Texts
                ? "in vec2 v_uv; in vec4 v_col; uniform sampler2D t; out vec4 o; void main() {"
                  " float a = smoothstep(0.45, 0.55, texture(t, v_uv).r); o = vec4(v_col.rgb, "
                  "v_col.a * a); }"
                : "in vec2 v_uv; in vec4 v_col; uniform sampler2D t; out vec4 o; void main() { o = "
                  "texture(t, v_uv) * v_col; }";
        gl.prog = FloorProgram(kFloorVs, fs);
        GLuint target = 0, fbo = 0;
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex ? tex->DeviceId() : 0);
        glUseProgram(gl.prog);
        glBindVertexArray(gl.vao);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_BLEND);
        if (kind == FloorKind::Texts)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glViewport(0, 0, kW, kH);
        // Drawn over what is there (the sprites' floor pays for the clear).
        for (auto _ : state) {
            glDrawArrays(GL_TRIANGLES, 0, gl.count);
            glFinish();
        }
        state.counters["vertices"] = gl.count;
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &target);
    }
    platform::Engine::Instance().Reset();
    platform::RenderSystem::Stop();
}
void TextPixelsFloor(benchmark::State& state) {
    GeometryFloor(state, FloorKind::Texts);
}
void ParticlePixelsFloor(benchmark::State& state) {
    GeometryFloor(state, FloorKind::Particles);
}
BENCHMARK(TextPixelsFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(ParticlePixelsFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The bloom's passes at our bloom's sizes (the same plan), each one texture read: the bright
// part at 1/div, the halvings to 1/grid, the blurs there, and the glow added onto the frame.
void BloomPassesFloor(benchmark::State& state) {
    if (!StartOffscreen(state)) return;
    {
        platform::Bloom bloom;  // as the demo scene's
        bloom.threshold = 0.55f;
        bloom.intensity = 1.2f;
        bloom.blurSize = 2.0f;
        bloom.blurIterations = 2;
        const platform::Bloom::Plan plan = bloom.PlanFor(kW, kH);
        std::vector<std::pair<int, int>> sizes;  // target of each pass
        sizes.emplace_back(kW / plan.div, kH / plan.div);
        for (int g = plan.div * 2; g <= plan.grid; g *= 2) sizes.emplace_back(kW / g, kH / g);
        for (int i = 0; i < 2 * plan.iterations; ++i)
            sizes.emplace_back(kW / plan.grid, kH / plan.grid);
        sizes.emplace_back(kW, kH);
        FloorGl gl;
        gl.prog = FloorProgram(
            "out vec2 v_uv; void main() { vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), "
            "float((gl_VertexID & 2) * 2 - 1));"
            " v_uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }",
            "in vec2 v_uv; uniform sampler2D t; out vec4 o; void main() { o = texture(t, v_uv); }");
        glGenVertexArrays(1, &gl.vao);
        std::vector<GLuint> tex(sizes.size() + 1), fbo(sizes.size());
        glGenTextures(static_cast<GLsizei>(tex.size()), tex.data());
        glGenFramebuffers(static_cast<GLsizei>(fbo.size()), fbo.data());
        auto make = [](GLuint t, int w, int h) {
            glBindTexture(GL_TEXTURE_2D, t);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        };
        make(tex[0], kW, kH);  // the frame
        for (size_t i = 0; i < sizes.size(); ++i) {
            // the last pass adds onto the frame itself
            GLuint t = i + 1 == sizes.size() ? tex[0] : tex[i + 1];
            if (i + 1 < sizes.size()) make(t, sizes[i].first, sizes[i].second);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t, 0);
        }
        glUseProgram(gl.prog);
        glBindVertexArray(gl.vao);
        glDisable(GL_SCISSOR_TEST);
        glActiveTexture(GL_TEXTURE0);
        for (auto _ : state) {
            for (size_t i = 0; i < sizes.size(); ++i) {
                const bool last = i + 1 == sizes.size();
                glBindFramebuffer(GL_FRAMEBUFFER, fbo[i]);
                glViewport(0, 0, sizes[i].first, sizes[i].second);
                // each pass reads the one before (the first reads the frame); the glow is added on
                glBindTexture(GL_TEXTURE_2D, i == 0 ? tex[0] : tex[last ? sizes.size() - 1 : i]);
                if (last)
                    glEnable(GL_BLEND), glBlendFunc(GL_ONE, GL_ONE);
                else
                    glDisable(GL_BLEND);
                glDrawArrays(GL_TRIANGLES, 0, 3);
            }
            glFinish();
        }
        state.counters["passes"] = static_cast<double>(sizes.size());
        glDeleteFramebuffers(static_cast<GLsizei>(fbo.size()), fbo.data());
        glDeleteTextures(static_cast<GLsizei>(tex.size()), tex.data());
    }
    platform::RenderSystem::Stop();
}
BENCHMARK(BloomPassesFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Keeps the median of repeated runs (--benchmark_repetitions) or the single run's time.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (auto& r : runs) {
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Iteration || median) {
                std::string base = r.run_name.function_name;
                if (median || !medians.count(base)) times[base] = r.GetAdjustedRealTime();
                if (median) medians.insert(base);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::set<std::string> medians;
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    // llvmpipe would take every core; both renderers get the same share.
    setenv("LP_NUM_THREADS", "6", 0);
    // --noop: Mesa's no-op driver takes every GL call and rasterises nothing, so a frame's
    // time is the CPU time the renderer and the driver spend on it, as a GPU would leave it.
    // It has to be in the environment before the first context is made.
    bool noop = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--noop") {
            noop = true;
            for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
            --argc;
            break;
        }
    if (noop) setenv("GALLIUM_NOOP", "true", 1);
    const bool noopDriver =
        std::getenv("GALLIUM_NOOP") && std::string(std::getenv("GALLIUM_NOOP")) == "true";
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = 0, peer = 0;
    if (reporter.times.count("OurFrame")) ours = reporter.times["OurFrame"];
    if (reporter.times.count("SfmlFrame")) peer = reporter.times["SfmlFrame"];
    if (ours > 0 && peer > 0)
        std::printf("render frame time ratio ours/SFML = %.3f (goal <= %s)%s\n", ours / peer,
                    noopDriver ? "0.25" : "0.5",
                    noopDriver ? " on the no-op driver: CPU time alone" : "");
    double floors = 0;
    for (const char* f :
         {"SpritePixelsFloor", "TextPixelsFloor", "ParticlePixelsFloor", "BloomPassesFloor"})
        if (reporter.times.count(f)) floors += reporter.times[f];
    if (ours > 0 && floors > 0 && !noopDriver)
        std::printf("our frame / sum of its passes' floors = %.3f (goal <= 1.3)\n", ours / floors);
    benchmark::Shutdown();
    return 0;
}
