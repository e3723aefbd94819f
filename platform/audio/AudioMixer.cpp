/*
 * Holds each group's volume in vectors that run parallel to the group list, and works out from
 * them the gain the engine should play. A group's decibel value is its script override when there
 * is one, otherwise its snapshot-driven value; the listener's linear level is multiplied on after
 * conversion. Volume changes here end in Changed(), which queues the mixer with AudioSystem; its
 * frame step calls Advance() and then pushes GroupGain() for every group of the queued mixers.
 * Group indexes are positions in all these vectors, so they must grow together.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"

namespace platform {

namespace {
constexpr float kSilentDb = -80.0f;
constexpr float kMaxDb = 20.0f;
// NaN and both infinities become -80 dB, so even plus infinity means silence, while a finite 35
// becomes 20. The finite test is needed because std::clamp would hand NaN straight through.
float ClampDb(float dB) {
    return std::clamp(std::isfinite(dB) ? dB : kSilentDb, kSilentDb, kMaxDb);
}
}  // namespace

namespace {
// A function-local static is built on first use, so registering during another file's static
// initialisation works. The shared pointers keep registered mixers alive until they are replaced.
std::vector<std::pair<std::string, std::shared_ptr<AudioMixer>>>& Registry() {
    static std::vector<std::pair<std::string, std::shared_ptr<AudioMixer>>> registry;
    return registry;
}
}  // namespace

void AudioMixer::Register(const std::string& path, std::shared_ptr<AudioMixer> mixer) {
    for (auto& [p, m] : Registry()) {
        if (p == path) {
            m = std::move(mixer);
            return;
        }
    }
    Registry().emplace_back(path, std::move(mixer));
}

std::shared_ptr<AudioMixer> AudioMixer::Load(const std::string& path) {
    for (auto& [p, m] : Registry()) {
        if (p == path) return m;
    }
    return nullptr;
}

// The floor is cut to exact zero, where the formula would leave 0.0001 at -80 dB. Otherwise 20 dB
// gives 10 and -20 dB gives 0.1.
float AudioMixer::DbToGain(float dB) {
    return dB <= kSilentDb ? 0.0f : std::pow(10.0f, dB / 20.0f);
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
    groups_.push_back(std::make_unique<AudioMixerGroup>(this, "Master", nullptr, 0));
    snapshotDb_.push_back(0.0f);
    overrideDb_.emplace_back();
    level_.push_back(1.0f);
    AudioSystem::RegisterMixer(this);
}

// Unregistering reads groups() to give engine groups back, so it has to happen here, before the
// members are destroyed.
AudioMixer::~AudioMixer() {
    AudioSystem::UnregisterMixer(this);
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
    // The constructor is private, which rules out make_shared. The shared pointer must own the
    // mixer before AddSnapshot runs, because Share() calls shared_from_this().
    std::shared_ptr<AudioMixer> mixer(new AudioMixer(std::move(name)));
    mixer->AddSnapshot("Snapshot");
    return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::CreateDefault(std::string name) {
    std::shared_ptr<AudioMixer> mixer(new AudioMixer(std::move(name)));
    for (const char* group : {"Music", "Sfx", "Voice"}) {
        mixer->ExposeVolume(group, mixer->AddGroup(group));
    }
    mixer->ExposeVolume("Master", mixer->master());
    mixer->AddSnapshot("Snapshot");
    return mixer;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(
    std::string name, const std::shared_ptr<AudioMixerGroup>& parentGroup) {
    AudioMixerGroup* parent = parentGroup.get();
    // A null parent or one from another mixer falls back to Master, so parent chains stay within
    // this mixer.
    if (!parent || parent->audioMixer() != this) parent = groups_.front().get();
    // The index is the size before the push, so the first added group gets 1 after Master's 0. A
    // parent already exists by then, which puts it before its children.
    int index = static_cast<int>(groups_.size());
    groups_.push_back(std::make_unique<AudioMixerGroup>(this, std::move(name), parent, index));
    snapshotDb_.push_back(0.0f);
    overrideDb_.emplace_back();
    level_.push_back(1.0f);
    // Stored snapshots grow as well, so the new group's index is valid in each of them.
    for (auto& s : snapshots_) s->volumesDb_.push_back(0.0f);
    // Advance() walks every group through fromDb_ and toDb_; without these entries it would read
    // past their ends. Going from 0 to 0 holds the new group at 0 dB.
    if (transitioning_) {
        fromDb_.push_back(0.0f);
        toDb_.push_back(0.0f);
    }
    Changed();
    return Share(groups_.back().get());
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(
    std::string_view subPath) {
    std::vector<std::shared_ptr<AudioMixerGroup>> out;
    for (auto& g : groups_) {
        std::string path = g->name();
        for (AudioMixerGroup* p = g->parent(); p; p = p->parent()) path = p->name() + "/" + path;
        // A suffix counts only from a slash or the path's start: in "Master/Music", "Music"
        // follows the slash at position 6 and matches, while "sic" follows a 'u' and does not. The
        // size test comes first so the subtraction cannot wrap.
        bool match =
            g->name() == subPath ||
            (path.size() >= subPath.size() &&
             path.compare(path.size() - subPath.size(), subPath.size(), subPath) == 0 &&
             (path.size() == subPath.size() || path[path.size() - subPath.size() - 1] == '/'));
        if (match) out.push_back(Share(g.get()));
    }
    return out;
}

bool AudioMixer::ExposeVolume(std::string parameter,
                              const std::shared_ptr<AudioMixerGroup>& group) {
    if (!group || group->audioMixer() != this || parameter.empty()) return false;
    for (auto& e : exposed_) {
        if (e.name == parameter) {
            // Exposing a known name again repoints it, so a name occurs once in the list.
            e.group = group->index_;
            return true;
        }
    }
    exposed_.push_back({std::move(parameter), group->index_});
    return true;
}

// Searches exposed parameters only and gives -1 otherwise; the snapshot methods do their own
// fallback to group names.
int AudioMixer::GroupIndexFor(std::string_view name) const {
    for (auto& e : exposed_) {
        if (e.name == name) return e.group;
    }
    return -1;
}

bool AudioMixer::SetFloat(std::string_view parameter, float dB) {
    int g = GroupIndexFor(parameter);
    if (g < 0) return false;
    // The override belongs to the group, so two parameters exposing the same group share one
    // value.
    overrideDb_[g] = ClampDb(dB);
    Changed();
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& dB) const {
    int g = GroupIndexFor(parameter);
    if (g < 0) return false;
    dB = GroupVolumeDb(groups_[g].get());
    return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
    int g = GroupIndexFor(parameter);
    if (g < 0) return false;
    // Transitions kept moving snapshotDb_ underneath the override, so the group takes up whatever
    // value they have reached.
    overrideDb_[g].reset();
    Changed();
    return true;
}

std::shared_ptr<AudioMixerSnapshot> AudioMixer::AddSnapshot(std::string name) {
    std::vector<float> volumes(groups_.size());
    // Captures the volumes in effect, script overrides included, but not the listener's levels.
    for (size_t i = 0; i < groups_.size(); ++i) volumes[i] = GroupVolumeDb(groups_[i].get());
    for (auto& s : snapshots_) {
        if (s->name() == name) {
            // Refilled in place, so handles already given out see the new volumes.
            s->volumesDb_ = std::move(volumes);
            return Share(s.get());
        }
    }
    snapshots_.push_back(
        std::make_unique<AudioMixerSnapshot>(this, std::move(name), std::move(volumes)));
    return Share(snapshots_.back().get());
}

std::shared_ptr<AudioMixerSnapshot> AudioMixer::FindSnapshot(std::string_view name) {
    for (auto& s : snapshots_) {
        if (s->name() == name) return Share(s.get());
    }
    return nullptr;
}

float AudioMixer::GroupVolumeDb(const AudioMixerGroup* group) const {
    if (!group || group->audioMixer() != this) return 0.0f;
    const auto& o = overrideDb_[group->index_];
    return o ? *o : snapshotDb_[group->index_];
}

void AudioMixer::SetGroupLevel(const AudioMixerGroup* group, float linear) {
    if (!group || group->audioMixer() != this) return;
    const float level = std::isfinite(linear) ? std::clamp(linear, 0.0f, 1.0f) : 1.0f;
    // Setting the same level every frame costs no revision bump and no push to the engine.
    if (level_[group->index_] == level) return;
    level_[group->index_] = level;
    Changed();
}

float AudioMixer::GroupLevel(const AudioMixerGroup* group) const {
    return group && group->audioMixer() == this ? level_[group->index_] : 1.0f;
}

// At -20 dB with level 0.5 the gain is 0.1 x 0.5 = 0.05; at -80 dB it is 0 whatever the level.
float AudioMixer::GroupGain(const AudioMixerGroup* group) const {
    return DbToGain(GroupVolumeDb(group)) * GroupLevel(group);
}

void AudioMixer::StartTransition(const AudioMixerSnapshot& to, float seconds) {
    // Written as a negation so that NaN also applies at once instead of becoming a duration.
    if (!(seconds > 0.0f)) {
        snapshotDb_ = to.volumesDb_;
        transitioning_ = false;
    } else {
        // Starting from the present values lets a new transition take over halfway without a jump.
        // The target is copied, so later edits to the snapshot do not bend a running glide.
        fromDb_ = snapshotDb_;
        toDb_ = to.volumesDb_;
        elapsed_ = 0.0f;
        duration_ = seconds;
        transitioning_ = true;
    }
    Changed();
}

void AudioMixer::Advance(float scaledDt, float unscaledDt) {
    if (!transitioning_) return;
    elapsed_ += updateMode == AudioMixerUpdateMode::UnscaledTime ? unscaledDt : scaledDt;
    // Capped at 1 so a long frame cannot overshoot. From 0 to -20 dB over 2 seconds, 0.5 seconds
    // in gives t = 0.25 and -5 dB.
    float t = std::min(1.0f, elapsed_ / duration_);
    // Linear in decibels: a fade sounds even from start to end.
    for (size_t i = 0; i < snapshotDb_.size(); ++i)
        snapshotDb_[i] = fromDb_[i] + (toDb_[i] - fromDb_[i]) * t;
    if (t >= 1.0f) transitioning_ = false;
    Changed();
}

void AudioMixer::Changed() {
    ++revision_;
    AudioSystem::MixerChanged(this);
}

void AudioMixerSnapshot::TransitionTo(float seconds) {
    mixer_->StartTransition(*this, seconds);
}

// An exposed parameter wins over a group of the same name; among groups sharing a name, the last
// one is taken. Changed() is not called because stored volumes are heard only after a transition
// to them.
bool AudioMixerSnapshot::SetFloat(std::string_view name, float dB) {
    int g = mixer_->GroupIndexFor(name);
    if (g < 0) {
        for (auto& group : mixer_->groups()) {
            if (group->name() == name) g = group->index_;
        }
    }
    if (g < 0) return false;
    volumesDb_[g] = ClampDb(dB);
    return true;
}

bool AudioMixerSnapshot::GetFloat(std::string_view name, float& dB) const {
    int g = mixer_->GroupIndexFor(name);
    if (g < 0) {
        for (auto& group : mixer_->groups()) {
            if (group->name() == name) g = group->index_;
        }
    }
    if (g < 0) return false;
    dB = volumesDb_[g];
    return true;
}

}  // namespace platform
