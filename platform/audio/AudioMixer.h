#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioMixerGroup.h"
#include "platform/audio/AudioMixerSnapshot.h"

namespace platform {

enum class AudioMixerUpdateMode {
    Normal,        // transitions run in scaled game time
    UnscaledTime,  // transitions run in real time
};

// A mixer asset: a tree of groups under "Master", volumes exposed to scripts by name (in dB),
// and snapshots of those volumes. Content builds mixers and hands them to the templates that
// route sources into them; the audio system keeps the mixer engine in step with them.
//
// Volumes are in decibels: 0 dB is unity gain, -80 dB and below is silence, up to +20 dB.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
  public:
    // An empty mixer with its "Master" group and a snapshot "Snapshot" of the initial volumes.
    static std::shared_ptr<AudioMixer> Create(std::string name);
    // The game's layout: "Master" with children "Music", "Sfx" and "Voice", each volume exposed
    // under the group's own name.
    static std::shared_ptr<AudioMixer> CreateDefault(std::string name = "Mixer");
    ~AudioMixer();

    // Mixers as resources: content registers them by path, code loads them by path. Load gives
    // null, quietly, for a path nothing was registered under (a mixer is optional for some
    // users, who then fall back to the listener's volume).
    static void Register(const std::string& path, std::shared_ptr<AudioMixer> mixer);
    static std::shared_ptr<AudioMixer> Load(const std::string& path);

    const std::string& name() const { return name_; }
    // Handles to groups and snapshots keep their mixer alive.
    std::shared_ptr<AudioMixerGroup> master() { return Share(groups_.front().get()); }
    // A new group under `parent` (the master when null) at 0 dB.
    std::shared_ptr<AudioMixerGroup> AddGroup(std::string name,
                                              const std::shared_ptr<AudioMixerGroup>& parent = {});
    // Groups whose path ("Master/Music") ends with `subPath`, or whose name equals it.
    std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view subPath);
    const std::vector<std::unique_ptr<AudioMixerGroup>>& groups() const { return groups_; }

    // Exposes a group's volume to SetFloat/GetFloat under `parameter`.
    bool ExposeVolume(std::string parameter, const std::shared_ptr<AudioMixerGroup>& group);
    // Sets an exposed volume in dB and takes it away from snapshots until ClearFloat.
    bool SetFloat(std::string_view parameter, float dB);
    // The current value of an exposed volume in dB; false when no such parameter.
    bool GetFloat(std::string_view parameter, float& dB) const;
    // Hands an exposed volume back to the snapshots.
    bool ClearFloat(std::string_view parameter);

    // A snapshot of the current volumes under `name` (replacing one of that name).
    std::shared_ptr<AudioMixerSnapshot> AddSnapshot(std::string name);
    std::shared_ptr<AudioMixerSnapshot> FindSnapshot(std::string_view name);

    AudioMixerUpdateMode updateMode = AudioMixerUpdateMode::Normal;

    // The volume in dB each group has now, and the gain it stands for.
    float GroupVolumeDb(const AudioMixerGroup* group) const;
    static float DbToGain(float dB);

    // A listener's own level for a group, linear (0 silent, 1 as mixed), multiplied onto
    // whatever the snapshots and SetFloat give it: a snapshot that silences the group still
    // silences it, and a level never brings a silenced group back. Not part of snapshots.
    void SetGroupLevel(const AudioMixerGroup* group, float linear);
    float GroupLevel(const AudioMixerGroup* group) const;
    // The gain the group plays at: its volume's gain times its level.
    float GroupGain(const AudioMixerGroup* group) const;

    // Advances a running transition; called by the audio system once per frame.
    void Advance(float scaledDt, float unscaledDt);

  private:
    friend class AudioMixerSnapshot;
    explicit AudioMixer(std::string name);
    int GroupIndexFor(std::string_view name) const;  // exposed parameter or group name
    void StartTransition(const AudioMixerSnapshot& to, float seconds);
    void Changed();
    template <class T>
    std::shared_ptr<T> Share(T* p) {
        return std::shared_ptr<T>(shared_from_this(), p);
    }

    std::string name_;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<std::unique_ptr<AudioMixerSnapshot>> snapshots_;
    struct Exposed {
        std::string name;
        int group;
    };
    std::vector<Exposed> exposed_;
    std::vector<float> snapshotDb_;                 // snapshot-driven value per group
    std::vector<std::optional<float>> overrideDb_;  // set by scripts
    std::vector<float> level_;                      // the listener's, linear
    // A running transition: from the values at its start to the target, over `duration`.
    std::vector<float> fromDb_, toDb_;
    float elapsed_ = 0.0f, duration_ = 0.0f;
    bool transitioning_ = false;

  public:
    // Bumped on every volume change so the audio system pushes only what moved.
    uint64_t revision() const { return revision_; }

  private:
    uint64_t revision_ = 1;
};

}  // namespace platform
