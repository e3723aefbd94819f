#pragma once
// Benchmarker: counts frames over a number of seconds of game time and reports the average
// frame rate, for checking a device by hand.
#include <functional>

#include "platform/core/Coroutine.h"
#include "utility/core/SceneSingleton.h"

namespace QuokilGames {

class Benchmarker : public SceneSingleton<Benchmarker> {
  public:
    // Starts BenchMark on this component; OnComplete receives the average frames per second.
    void StarBenchmark(int sampleTime, std::function<void(float)> OnComplete);

    platform::Routine BenchMark(int sampleTime, std::function<void(float)> OnComplete);

    int sampleTime = 0;
    int frameCount = 0;
    float StartTime = 0.0f;
};

}  // namespace QuokilGames
