/*
 * Counts how often a coroutine resumes while game time advances by the requested seconds, then
 * logs the average and passes it to the callback. The count and start time are fields, so runs on
 * one component share them.
 */
#include "utility/core/Benchmarker.h"

#include "platform/core/Debug.h"
#include "platform/core/Time.h"
#include "utility/core/FloatText.h"

namespace QuokilGames {

void Benchmarker::StarBenchmark(int sampleTime, std::function<void(float)> OnComplete) {
    StartCoroutine(BenchMark(sampleTime, std::move(OnComplete)));
}

platform::Routine Benchmarker::BenchMark(int sampleTime, std::function<void(float)> OnComplete) {
    using platform::Debug;
    this->sampleTime = sampleTime;
    frameCount = 0;
    StartTime = platform::Time::time;
    Debug::LogError("BenchMark Start");
    while (platform::Time::time - StartTime < static_cast<float>(sampleTime)) {
        ++frameCount;
        co_await platform::NextFrame();
    }
    // Divides by the requested seconds, not the measured ones: 300 frames with sampleTime 5 give
    // 60.
    const float average = static_cast<float>(frameCount) / static_cast<float>(sampleTime);
    Debug::LogError("BenchMark Done");
    Debug::LogError("平均FPS :" + FloatText(average));
    if (OnComplete) OnComplete(average);
}

}  // namespace QuokilGames
