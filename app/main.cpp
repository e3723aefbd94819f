// pulsehop: the game's executable. It parses the command line, starts the engine's services
// (window or headless), registers the game's scenes and runs the frame loop.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "pulsehop: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(app::HelpText(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("pulsehop %s\n", PULSEHOP_VERSION);
        return 0;
    }
    return app::Run(*options, argc > 0 ? argv[0] : "pulsehop");
}
