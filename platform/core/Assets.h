#pragma once
// Where the generated and authored assets of the game are found at run time.
// Order: SetRoot, then $PULSEHOP_DATA_DIR, then the folder found from the executable by
// InitFromExecutable (share/pulsehop beside the executable's folder for an installed game,
// assets beside it for build/<preset>/bin/pulsehop), else the build tree the engine was
// compiled in (what the tests read).
#include <string>
#include <vector>

namespace platform {

class Assets {
  public:
    // The environment variable that names the data folder outright.
    static constexpr const char* kDirEnv = "PULSEHOP_DATA_DIR";

    struct Search {
        std::string root;                // the folder chosen; empty when none was found
        std::vector<std::string> tried;  // every folder looked at, in order
        bool complete = false;           // the chosen folder holds the asset manifest
    };

    // The folders the data is looked for in, for an executable in exeFolder: dirEnv alone when
    // it is set (a folder named on purpose must not be swapped for another one silently), else
    // exeFolder/../share/pulsehop then exeFolder/../assets. The first that holds manifest.json
    // wins; failing that, the first that exists (a build without generated media still has its
    // data and texts).
    static Search Find(const std::string& exeFolder, const char* dirEnv);
    // Sets the root from the running executable (/proc/self/exe, else exePath) and
    // $PULSEHOP_DATA_DIR. On failure the root is left alone and the search says where it looked.
    static Search InitFromExecutable(const std::string& exePath);

    static void SetRoot(std::string root);
    static const std::string& Root();
    static std::string Path(const std::string& relative);
    static bool Exists(const std::string& relative);
};

}  // namespace platform
