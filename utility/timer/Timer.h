#pragma once
// A named countdown to a time stamp, run by GlobalTimer.
#include <functional>
#include <string>

namespace QuokilGames {

class Timer {
  public:
    Timer(std::string id, int completeTimeStamp, std::function<void(int)> OnUpdate,
          std::function<void()> OnComplete);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    std::string id;
    int completeTimeStamp = 0;
    std::function<void(int)> OnUpdate;  // receives the remaining seconds
    std::function<void()> OnComplete;
    bool Finished = false;

    // Seconds left on GlobalTimer's clock, 0 once the time stamp is reached.
    int LeftTime() const;

    // Reports the remaining time and, once it is 0, completes (once).
    void Update();
    // Ends the timer without completing it; later calls do nothing.
    void Dispose();
    bool disposed() const { return disposed_; }

  private:
    bool disposed_ = false;
};

}  // namespace QuokilGames
