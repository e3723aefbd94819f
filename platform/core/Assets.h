#pragma once
// Where the generated and authored assets of the game are found at run time.
// Order: --assets/SetRoot, then $PULSEHOP_ASSETS, then "assets" beside the executable's folder
// (build/<preset>/assets for bin/pulsehop), then the build tree the engine was compiled in.
#include <string>

namespace platform {

class Assets {
public:
    static void SetRoot(std::string root);
    // Works out the root from the executable's path (argv[0] or /proc/self/exe).
    static void InitFromExecutable(const std::string& exePath);
    static const std::string& Root();
    static std::string Path(const std::string& relative);
    static bool Exists(const std::string& relative);
};

}  // namespace platform
