// render_demo: draws the renderer's test scene and writes a screenshot.
//   render_demo [--headless] [--size WxH] [--frames N] [--screenshot FILE.png] [--scale S]
//               [--no-bloom] [--cheap-bloom] [--sprites N] [--texts N] [--particles N] [--bare]
// --bare leaves out the background, platforms, avatar and UI camera: with --cheap-bloom,
// --sprites 2000 --texts 20 --particles 5 --size 1080x1920 it is the render benchmark's frame.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Stats.h"
#include "platform/core/Time.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/demo/DemoScene.h"

// Turns the command line into a renderer configuration, scene options and the global resolution
// scale, then starts the renderer, builds the scene and steps the engine a set number of times.
// After the last step it takes the optional screenshot, prints the statistics and shuts down, the
// engine before the renderer. The exit code is 2 for a bad command line, 1 when the renderer does
// not start or the screenshot fails, and 0 otherwise.
int main(int argc, char** argv) {
    platform::RenderConfig cfg;
    int frames = 60;
    std::string shot;
    render_demo::DemoOptions demo;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Options that take a value advance i past it. One that ends the line without its value
        // matches no branch and reaches the usage text, as does a --size that does not yield two
        // numbers, such as "640".
        if (a == "--headless")
            cfg.headless = true;
        else if (a == "--size" && i + 1 < argc &&
                 std::sscanf(argv[++i], "%dx%d", &cfg.width, &cfg.height) == 2) {
        } else if (a == "--frames" && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (a == "--screenshot" && i + 1 < argc)
            shot = argv[++i];
        else if (a == "--no-bloom")
            demo.bloom = false;
        else if (a == "--cheap-bloom")
            demo.cheapBloom = true;
        else if (a == "--bare")
            demo.background = demo.extras = false;
        else if (a == "--sprites" && i + 1 < argc)
            demo.sprites = std::atoi(argv[++i]);
        else if (a == "--texts" && i + 1 < argc)
            demo.texts = std::atoi(argv[++i]);
        else if (a == "--particles" && i + 1 < argc)
            demo.particleSystems = std::atoi(argv[++i]);
        else if (a == "--scale" && i + 1 < argc)
            platform::RenderSettings::resolutionScale = static_cast<float>(std::atof(argv[++i]));
        else {
            std::fprintf(stderr,
                         "usage: render_demo [--headless] [--size WxH] [--frames N] [--screenshot "
                         "FILE.png] [--scale S] [--no-bloom] [--cheap-bloom] [--sprites N] "
                         "[--texts N] [--particles N] [--bare]\n");
            return 2;
        }
    }
    if (!platform::RenderSystem::Start(cfg)) return 1;
    auto scene = render_demo::BuildDemoScene(demo);
    for (int f = 0; f < frames; ++f) {
        render_demo::AnimateDemoScene(scene, platform::Time::time);
        // The step is fixed, not measured: the default 60 frames advance by 60 * 0.025 = 1.5 in
        // total, however long drawing takes.
        platform::Engine::Instance().Step(1.0 / 40.0);
    }
    int rc = 0;
    // A failed screenshot only sets the exit code, so the statistics and the shutdown below still
    // run.
    if (!shot.empty() && !platform::RenderSystem::Screenshot(shot)) rc = 1;
    platform::RenderSystem::Finish();
    auto stats = platform::Stats::Collect();
    std::printf("frames %d, draw calls %d, render ms p50 %s\n", frames,
                platform::RenderSystem::lastDrawCalls(),
                stats["render_ms_per_frame"].dump().c_str());
    // The scene struct holds plain pointers and frees nothing itself when main returns.
    platform::Engine::Instance().Reset();
    platform::RenderSystem::Stop();
    return rc;
}
