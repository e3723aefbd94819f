/*
 * Turns play counters into trophies and passes the results on. A counter change is saved and
 * followed by a pass over kTrophies, which compares counters with the rows' thresholds, stores new
 * trophies, announces and queues them, and reports achievements through ServiceHelper. Counters
 * and trophies are arrays in memory backed by PlayerPrefs, and a trophy is held when its entry is
 * exactly 1. The arrays must be loaded before they are changed, which EnsureInitialized sees to.
 * After a sign-in, ReportHeld sends what signed-out reports lost.
 */
#include "game/progression/TrophyManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/ScenePreloader.h"
#include "game/progression/AdsFlags.h"
#include "game/progression/GlobalDefine.h"
#include "game/progression/LocalGameServices.h"
#include "game/progression/ServiceHelper.h"
#include "game/progression/TrophyHintBridge.h"
#include "game/progression/TrophyTable.h"
#include "platform/core/Stats.h"
#include "platform/store/PlayerPrefs.h"

namespace game {

using platform::PlayerPrefs;

namespace {

using TG = TrophyManager::TrophyGift;
using DT = TrophyManager::DataType;
using CM = TrophyManager::CompareMethod;

// Indexed by DataType, so the order must follow that enum. The strings are also the store keys:
// after renaming one, a player's saved total would no longer be found.
constexpr const char* kDataKeys[] = {"TotalScores",    "TotalHotSpots",  "HotSpotsInOneGame",
                                     "ScoreInOneGame", "TotalPlayTimes", "ExactHundred",
                                     "WithOutBoost",   "AllAchieveMent", "DataCount"};
static_assert(std::size(kDataKeys) == TrophyManager::kDataCount + 1,
              "one key per member of TrophyManager::DataType, DataCount included");

constexpr int kLights = static_cast<int>(TG::Lights);
constexpr int kWhoYouAre = static_cast<int>(TG::WhoYouAre);
constexpr int kLevelFour = static_cast<int>(TG::LevelFour);

// DataCount has a key name but no counter, so it fails here, as do negative and larger values.
// This test has to come before dataCollector is indexed with a caller's type.
bool ValidCounter(DT type) {
    int i = static_cast<int>(type);
    return i >= 0 && i < TrophyManager::kDataCount;
}

}  // namespace

// Ids inside the table use their row's key. TrophyCount and Custom have fixed names, and other
// values give an empty string.
const char* TrophyManager::KeyName(TrophyGift id) {
    int i = static_cast<int>(id);
    if (i >= 0 && i < kTrophyCount) return kTrophies[static_cast<size_t>(i)].key;
    return id == TG::TrophyCount ? "TrophyCount" : id == TG::Custom ? "Custom" : "";
}

const char* TrophyManager::KeyName(DataType type) {
    int i = static_cast<int>(type);
    return i >= 0 && i <= kDataCount ? kDataKeys[i] : "";
}

const char* TrophyManager::HintName(TrophyGift id) {
    int i = static_cast<int>(id);
    return i >= 0 && i < kTrophyCount ? kTrophies[static_cast<size_t>(i)].name : "";
}

const char* TrophyManager::AchievementOf(TrophyGift id) {
    int i = static_cast<int>(id);
    return i >= 0 && i < kTrophyCount ? kTrophies[static_cast<size_t>(i)].achievement : nullptr;
}

// Replaces what memory holds with the stored values, missing ones reading as 0. It has to run
// again when the store changes underneath, as in ClearStorage. The unlock queue is left alone.
void TrophyManager::Initialize() {
    dataCollector.fill(0);
    trophies.fill(0);
    PlayerPrefs::SetInt(KeyName(TG::Custom), 1);
    for (int id = 0; id < kTrophyCount; ++id)
        trophies[id] = PlayerPrefs::GetInt(KeyName(static_cast<TG>(id)), 0);
    for (int i = 0; i < kDataCount; ++i)
        dataCollector[i] = PlayerPrefs::GetInt(KeyName(static_cast<DT>(i)), 0);
    initialized_ = true;

    platform::Stats::SetProvider("trophies", [] {
        int held = 0;
        for (int t : trophies) held += t == 1;
        return nlohmann::json{{"held", held}, {"ready_to_unlock", trophiesReadyToUnlock.size()}};
    });
}

// The counters are fed from the play scene; a scene started on its own (a test, --scene) may
// not have passed through the loading scene, so the first change loads the store itself
// rather than working on counters that were never read.
void TrophyManager::EnsureInitialized() {
    if (!initialized_) Initialize();
}

void TrophyManager::StoreCounter(DataType type) {
    PlayerPrefs::SetInt(KeyName(type), dataCollector[static_cast<int>(type)]);
}

// Saves first, then runs a full trophy pass, even when the value is unchanged. An invalid type
// returns before anything is loaded or written.
void TrophyManager::SetDataValue(DataType dataType, int value) {
    if (!ValidCounter(dataType)) return;
    EnsureInitialized();
    dataCollector[static_cast<int>(dataType)] = value;
    StoreCounter(dataType);
    CheckTrophyAll(false);
}

void TrophyManager::AddDataValue(DataType dataType, int value) {
    if (!ValidCounter(dataType)) return;
    EnsureInitialized();
    // Stored values are trusted as they are, so a huge one must not overflow: the total stops
    // at the ends of int.
    int& counter = dataCollector[static_cast<int>(dataType)];
    // The sum is made in 64 bits and then clamped: INT_MAX plus 5 stays INT_MAX, where an int sum
    // would be undefined behaviour.
    counter = static_cast<int>(std::clamp<int64_t>(int64_t{counter} + value, INT_MIN, INT_MAX));
    StoreCounter(dataType);
    CheckTrophyAll(false);
}

int TrophyManager::GetDataValue(DataType dataType) {
    // Answers from memory as it stands and does not load the store, unlike the setters.
    return ValidCounter(dataType) ? dataCollector[static_cast<int>(dataType)] : 0;
}

bool TrophyManager::IsTrophyHeld(TrophyGift id) {
    int i = static_cast<int>(id);
    return i >= 0 && i < kTrophyCount && trophies[i] == 1;
}

void TrophyManager::CheckTrophyAll(bool isIgnoreRecord) {
    EnsureInitialized();
    // In id order, so LevelFour sees the trophies earned earlier in this same pass.
    for (int id = 0; id < kTrophyCount; ++id) CheckTrophy(id, isIgnoreRecord);

    // These two go by the run's score alone: 350 reports the first, 400 reports both. Nothing
    // notes that they were sent, so they go out again on each pass while the counter stays that
    // high.
    const int runScore = dataCollector[static_cast<int>(DT::ScoreInOneGame)];
    if (runScore >= 300) {
        ServiceHelper::ReportProgress(GlobalDefine::Achievement::Is_it_even_possible, 100.0f);
        if (runScore >= 400)
            ServiceHelper::ReportProgress(GlobalDefine::Achievement::BeyondImpossible, 100.0f);
    }
    ServiceHelper::ReportHighScore();
}

// Sends the whole earned state rather than changes. Call it once signed in, or ServiceHelper drops
// all of it. Repeating it is harmless with LocalGameServices, which keeps the highest value.
void TrophyManager::ReportHeld() {
    EnsureInitialized();
    for (int id = 0; id < kTrophyCount; ++id)
        if (trophies[id] == 1 && kTrophies[static_cast<size_t>(id)].achievement)
            ServiceHelper::ReportProgress(kTrophies[static_cast<size_t>(id)].achievement, 100.0f);
    // While the trophy is not held, the run count itself serves as the percentage, so 37 runs are
    // sent as 37 %.
    if (trophies[kWhoYouAre] != 1)
        ServiceHelper::ReportProgress(
            GlobalDefine::Achievement::WhoYouAre,
            static_cast<float>(dataCollector[static_cast<int>(DT::TotalPlayTimes)]));
    const int runScore = dataCollector[static_cast<int>(DT::ScoreInOneGame)];
    if (runScore >= 300)
        ServiceHelper::ReportProgress(GlobalDefine::Achievement::Is_it_even_possible, 100.0f);
    if (runScore >= 400)
        ServiceHelper::ReportProgress(GlobalDefine::Achievement::BeyondImpossible, 100.0f);
    ServiceHelper::ReportHighScore();
}

void TrophyManager::CheckTrophy(int id, bool isIgnoreRecord) {
    if (id < 0 || id >= kTrophyCount) return;
    EnsureInitialized();
    if (trophies[id] == 1) {
        // The flag in AdsFlags starts as false in each app run, so a LevelFour trophy loaded from
        // the store has to set it again here.
        if (id == kLevelFour) AdsFlags::SetTrophyVip(true);
        return;
    }

    const TrophyRow& row = kTrophies[static_cast<size_t>(id)];
    bool earned;
    // This marker in the counter column means the trophy depends on the others: each lower id must
    // be held. For id 6, a gap at id 3 alone leaves it unearned until a later pass.
    if (row.counter == kEveryTrophyBefore) {
        earned = true;
        for (int i = 0; i < id; ++i) earned = earned && trophies[i] == 1;
        if (earned) {
            // This branch stores the trophy itself; in the other one CompareCondition does it.
            PlayerPrefs::SetInt(row.key, 1);
            trophies[id] = 1;
            if (id == kLevelFour) AdsFlags::SetTrophyVip(true);
        }
    } else {
        // More than a test: on success CompareCondition also marks the trophy held and saves it,
        // even when isIgnoreRecord is set.
        earned = CompareCondition(row.id, row.counter, row.threshold, row.method);
        // Runs started count towards this one whether or not it is earned yet: 100 runs = 100 %.
        if (id == kWhoYouAre)
            ServiceHelper::ReportProgress(
                GlobalDefine::Achievement::WhoYouAre,
                static_cast<float>(dataCollector[static_cast<int>(DT::TotalPlayTimes)]));
    }
    if (!earned) return;

    if (id == kLights) {
        // The first song is everyone's: announced, never queued for an unlock animation.
        if (!isIgnoreRecord) TrophyHintBridge::Play(row.name);
        return;
    }
    // A silent pass skips the hint and the queue but still reports the achievement. A trophy
    // recorded silently is not announced by the next pass either, since that returns at the held
    // test above.
    if (!isIgnoreRecord) {
        TrophyHintBridge::Play(row.name);
        trophiesReadyToUnlock.push_back(id);
    }
    if (row.achievement) ServiceHelper::ReportProgress(row.achievement, 100.0f);
}

// Compares the counter and, if it passes, records the trophy in memory and in the store. A failed
// comparison writes nothing, so a trophy already held is not taken back when its counter drops.
bool TrophyManager::CompareCondition(TrophyGift song, DataType type, int compareValue,
                                     CompareMethod compareMethod) {
    const int s = static_cast<int>(song);
    if (s < 0 || s >= kTrophyCount || !ValidCounter(type)) return false;
    bool r = Compare(dataCollector[static_cast<int>(type)], compareValue, compareMethod);
    if (r) {
        trophies[s] = 1;
        PlayerPrefs::SetInt(KeyName(song), 1);
    }
    return r;
}

// `a` is the counter and `b` the row's threshold: 50 against 50 passes LessEqual, Equal and
// GreaterEqual, but not Less or Greater. A value outside the enum does not pass.
bool TrophyManager::Compare(int a, int b, CompareMethod compareMethod) {
    switch (compareMethod) {
        case CM::Less:
            return a < b;
        case CM::LessEqual:
            return a <= b;
        case CM::Equal:
            return a == b;
        case CM::GreaterEqual:
            return a >= b;
        case CM::Greater:
            return a > b;
    }
    return false;
}

void TrophyManager::ClearStorage() {
    // The local game services share the store file but stand for the player's account on the
    // platform, which deleting the game's data does not touch.
    auto account = LocalGameServices::Instance().Keep();
    // Keep has to come before the wipe and Restore after it. Initialize runs last so that memory
    // matches the emptied store; otherwise the next counter change would save an old total again.
    PlayerPrefs::DeleteAll();
    LocalGameServices::Instance().Restore(account);
    Initialize();
}

// Goes through SetDataValue, so each step saves its counter and runs a full trophy pass. The
// values replace the player's real totals, even higher ones.
void TrophyManager::UnlockSteps(int playTimes) {
    SetDataValue(DT::TotalScores, 10000);
    SetDataValue(DT::TotalPlayTimes, playTimes);
    SetDataValue(DT::TotalHotSpots, 50);
    SetDataValue(DT::ExactHundred, 100);
    SetDataValue(DT::HotSpotsInOneGame, 5);
    SetDataValue(DT::WithOutBoost, 50);

    auto setScore = [](int score) {
        if (setLevelScore)
            setLevelScore(score);
        else
            LevelDesign::score = score;
    };
    setScore(100);
    CheckTrophyAll(false);

    setScore(200);
    // 200 is below 300, so this step reports neither of the two run-score achievements.
    SetDataValue(DT::ScoreInOneGame, 200);
    CheckTrophyAll(false);

    // An installed hook takes the place of the direct call, here as in setScore.
    if (loadScene)
        loadScene(std::string(kTitleScene.name), true);
    else
        ScenePreloader::LoadScene(kTitleScene, true);
}

void TrophyManager::UnlockAll() {
    // Has to come before the fill: a first load inside SetDataValue would overwrite the ones with
    // stored values.
    EnsureInitialized();
    // Memory only: the reloaded title's silent check then stores them all without hints.
    trophies.fill(1);
    // With the entries at 1, the passes run by these steps return at the held test, so they
    // announce and queue nothing.
    UnlockSteps(100);
}

void TrophyManager::UnlockNearAll() {
    EnsureInitialized();
    // With 99 runs, WhoYouAre is reported at 99 % unless it is already held.
    UnlockSteps(99);
}

// Clears memory and hooks but not the store, so the next EnsureInitialized reads the saved values
// back.
void TrophyManager::ResetState() {
    dataCollector.fill(0);
    trophies.fill(0);
    trophiesReadyToUnlock.clear();
    initialized_ = false;
    setLevelScore = nullptr;
    loadScene = nullptr;
}

}  // namespace game
