/*
 * Keeps one shared table of mixers by path, in which registering a path again replaces its mixer.
 */
#include "utility/audio/MixerAssets.h"

#include <map>

namespace QuokilGames {

namespace {
// Built on the first call, so Register also works from static initialisers in other source files.
std::map<std::string, std::shared_ptr<platform::AudioMixer>>& Table() {
    static std::map<std::string, std::shared_ptr<platform::AudioMixer>> mixers;
    return mixers;
}
}  // namespace

void MixerAssets::Register(const std::string& path, std::shared_ptr<platform::AudioMixer> mixer) {
    Table()[path] = std::move(mixer);
}

std::shared_ptr<platform::AudioMixer> MixerAssets::Load(const std::string& path) {
    auto it = Table().find(path);
    return it == Table().end() ? nullptr : it->second;
}

void MixerAssets::Unregister(const std::string& path) {
    Table().erase(path);
}

}  // namespace QuokilGames
