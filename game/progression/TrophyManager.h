#pragma once
// Lifetime counters and the trophies that unlock the songs, one each. Everything is static and runs
// inside the calls below: no instance, no frame work. Every counter change is written to the
// store at once and re-checks all trophies; a trophy earned during play is announced by the
// trophy hint, queued for the title's unlock animation and reported as an achievement.
//
// The enumeration member names are also the store keys (KeyName), so they must not change.
// Each trophy has its row in the trophy table (TrophyTable.h), which the compiler checks against
// this enumeration.
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace game {

class TrophyManager {
  public:
    enum class TrophyGift : int {
        Lights = 0,
        LevelOne = 1,
        WhoYouAre = 2,
        Apocalypse = 3,
        HonestyNTime = 4,
        DoesntMatter = 5,
        StarDrive = 6,
        LGND = 7,
        LevelFour = 8,
        TrophyCount,  // the number of trophies: 9
        Custom,       // 10
    };
    enum class DataType : int {
        TotalScores = 0,
        TotalHotSpots = 1,
        HotSpotsInOneGame = 2,
        ScoreInOneGame = 3,
        TotalPlayTimes = 4,
        ExactHundred = 5,
        WithOutBoost = 6,
        AllAchieveMent = 7,
        DataCount = 8,
    };
    enum class CompareMethod : int {
        Less = 0,
        LessEqual = 1,
        Equal = 2,
        GreaterEqual = 3,
        Greater = 4,
    };

    static constexpr int kTrophyCount = static_cast<int>(TrophyGift::TrophyCount);
    static constexpr int kDataCount = static_cast<int>(DataType::DataCount);

    // The counters by DataType and the trophies by TrophyGift (1 = held). They read as zeros
    // until Initialize has loaded them from the store.
    static inline std::array<int, kDataCount> dataCollector{};
    static inline std::array<int, kTrophyCount> trophies{};
    // Trophies earned during play whose unlock animation the title has not played yet, in the
    // order they were earned. Memory only: survives scene loads, not a restart.
    static inline std::vector<int> trophiesReadyToUnlock;

    // Reloads both arrays from the store and writes "Custom" = 1. The queue is left alone.
    static void Initialize();
    static bool IsInitialized() { return initialized_; }

    static void SetDataValue(DataType dataType, int value);
    static void AddDataValue(DataType dataType, int value);
    static int GetDataValue(DataType dataType);
    static bool IsTrophyHeld(TrophyGift id);
    // Song q is playable while trophy q - 1 is held.
    static bool IsSongTrophyHeld(int song) {
        return IsTrophyHeld(static_cast<TrophyGift>(song - 1));
    }

    static void CheckTrophyAll(bool isIgnoreRecord);
    // Sends what the game services should already know: every trophy held, the runs towards
    // the hundredth, the score milestones and the best score. Called once a sign-in succeeds,
    // since everything earned while signed out was dropped.
    static void ReportHeld();
    static void CheckTrophy(int id, bool isIgnoreRecord);
    static bool CompareCondition(TrophyGift song, DataType type, int compareValue,
                                 CompareMethod compareMethod);
    static bool Compare(int a, int b, CompareMethod compareMethod);

    // The delete-data page: every key of the store goes (progress and settings), then the
    // arrays are reloaded as on a first launch.
    static void ClearStorage();
    // Debug unlocks: the title's Z key and the cheat button.
    static void UnlockAll();
    static void UnlockNearAll();

    // Store keys and hint names.
    static const char* KeyName(TrophyGift id);
    static const char* KeyName(DataType type);
    static const char* HintName(TrophyGift id);
    // The achievement reported when the trophy is earned, or nullptr.
    static const char* AchievementOf(TrophyGift id);

    // What the debug unlocks do to the run's score and to load the title; unset, they set
    // LevelDesign::score and go through ScenePreloader. Tests and tools may replace them.
    static inline std::function<void(int score)> setLevelScore;
    static inline std::function<void(const std::string& sceneName, bool isAutoLoad)> loadScene;

    // Forgets everything held in memory (tests, and a fresh engine).
    static void ResetState();

  private:
    static void EnsureInitialized();
    static void StoreCounter(DataType type);
    static void UnlockSteps(int playTimes);
    static inline bool initialized_ = false;
};

}  // namespace game
