// Frame time of a busy scene at 1080x1920: our renderer against SFML drawing the same content
// (sprites one draw each as SFML users write it, texts, particles as vertex arrays, bloom with
// SFML shaders and render textures). Both run on the same software rasteriser here; each frame
// waits for the GPU (glFinish) so the time is the whole frame's.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <SFML/Graphics.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <memory>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/demo/DemoScene.h"

namespace {

constexpr int kW = 1080, kH = 1920;
constexpr int kSprites = 2000, kTexts = 20, kSystems = 5;

void OurFrame(benchmark::State& state) {
    platform::RenderConfig c;
    c.headless = true;
    c.width = kW;
    c.height = kH;
    c.vsync = 0;
    c.keepLastFrame = false;  // as the game runs without --screenshot
    if (!platform::RenderSystem::Start(c)) {
        state.SkipWithError("no offscreen context");
        return;
    }
    platform::Engine::Instance().Reset();
    auto scene = render_demo::BuildDemoScene({kSprites, kTexts, kSystems, true, true, false, false});
    for (int i = 0; i < 20; ++i) platform::Engine::Instance().Step(1.0 / 40.0);  // warm up particles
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
    if (!frame.create(kW, kH) || !half1.create(kW / 4, kH / 4) || !half2.create(kW / 4, kH / 4) || !out.create(kW, kH)) {
        state.SkipWithError("SFML cannot make render textures (is there an X display? run under xvfb-run)");
        return;
    }
    half1.setSmooth(true), half2.setSmooth(true), frame.setSmooth(true);
    sf::Shader threshold, blur, composite;
    if (!threshold.loadFromMemory(kThreshold, sf::Shader::Fragment) || !blur.loadFromMemory(kBlur, sf::Shader::Fragment) ||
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
                float dx = (x + 0.5f) / 32 - 1, dy = (y + 0.5f) / 32 - 1, r = std::sqrt(dx * dx + dy * dy);
                float d = cell == 0 ? r - 0.9f : cell == 1 ? std::max(std::fabs(dx), std::fabs(dy)) - 0.85f
                        : cell == 2 ? std::fabs(r - 0.7f) - 0.2f : std::fabs(dx) + std::fabs(dy) - 0.95f;
                float a = std::clamp(0.5f - d * 32, 0.0f, 1.0f);
                atlasImg.setPixel(cell * 64 + x, y, sf::Color(255, 255, 255, static_cast<sf::Uint8>(a * 255)));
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
        float fx = static_cast<float>((i * 37) % 97) / 97.0f, fy = static_cast<float>((i * 53) % 89) / 89.0f;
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
    auto rnd = [&] { rng = rng * 1664525u + 1013904223u; return (rng >> 8) / 16777216.0f; };
    sf::RectangleShape full(sf::Vector2f(kW, kH)), halfRect(sf::Vector2f(kW / 4.0f, kH / 4.0f));
    const float dt = 1.0f / 40.0f;
    auto frameOnce = [&] {
        // particles: 60 per second per system, 0.8..1.6 s
        for (int s = 0; s < kSystems; ++s) {
            auto& ps = systems[s];
            for (int k = 0; k < 2; ++k)
                ps.push_back({toScreen(-1.5f + (s % 3) * 1.5f, 1.5f + (s / 3) * 3.0f),
                              {(rnd() - 0.5f) * 0.6f * ppu, -(0.8f + 1.2f * rnd()) * ppu}, 0, 0.8f + 0.8f * rnd(),
                              (0.08f + 0.17f * rnd()) * ppu, sf::Color(255, 200, 120)});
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
                for (int k = 0; k < 4; ++k) va[i * 4 + k] = sf::Vertex(ps[i].p + corners[k], c, uvs[k]);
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
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = 0, peer = 0;
    if (reporter.times.count("OurFrame")) ours = reporter.times["OurFrame"];
    if (reporter.times.count("SfmlFrame")) peer = reporter.times["SfmlFrame"];
    if (ours > 0 && peer > 0)
        std::printf("render frame time ratio ours/SFML = %.3f (goal <= 0.5)\n", ours / peer);
    benchmark::Shutdown();
    return 0;
}
