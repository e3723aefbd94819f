/*
 * Builds clips from files or from samples in memory, leaving file work to ClipLoader and
 * AudioSystem; Load and Create report failure as a logged error and a null pointer, so callers
 * must test the result.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioSystem.h"
#include "platform/audio/ClipLoader.h"
#include "platform/core/Debug.h"

namespace platform {

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, ClipLoadMode mode) {
    std::string error;
    auto data = ClipLoader::Take(path, mode, error);
    if (!data) {
        Debug::LogError("AudioClip: cannot load '" + path + "': " + error);
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(data));
}

void AudioClip::Prefetch(const std::vector<std::string>& paths, ClipLoadMode mode) {
    ClipLoader::Request(paths, mode);
}

void AudioClip::LoadAsync(const std::string& path,
                          std::function<void(std::shared_ptr<AudioClip>)> done, ClipLoadMode mode) {
    AudioSystem::LoadAsync(path, mode, std::move(done));
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, const std::vector<float>& samples,
                                             int channels, int frequency) {
    // Rejecting channels below 1 here also protects the division below from zero.
    if (channels < 1 || frequency < 1000 || samples.size() < static_cast<size_t>(channels)) {
        Debug::LogError("AudioClip: cannot create '" + name + "': no samples or a bad layout");
        return nullptr;
    }
    // Whole frames only: 5 floats in 2 channels give 2 frames, and the odd last sample is left
    // out.
    auto frames = static_cast<int64_t>(samples.size()) / channels;
    return std::make_shared<AudioClip>(
        ClipData::FromSamples(std::move(name), samples.data(), frames, channels, frequency));
}

}  // namespace platform
