#pragma once
// Writes every Nth drawn frame of a run as a PNG into a folder, named by its frame number
// (frame-000120.png), in a window or headless. Reading a frame back stays on the frame's
// thread; encoding runs on workers, so a whole run at 540x960 can be captured at little cost to
// the frame. The frames waiting to be written are bounded: when the workers fall behind, the
// frame waits for them rather than holding frames without limit.
//
// Implemented in platform_render_gl beside the renderer it reads from.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Image.h"

namespace platform {

class FrameCapture : public EngineSystem {
  public:
    // Makes the folder when it is missing; false with the reason in `error` when it cannot be
    // made or written to.
    static bool PrepareFolder(const std::string& folder, std::string& error);
    // The file a frame goes to.
    static std::string PathFor(const std::string& folder, int64_t frame);

    FrameCapture(std::string folder, int every);
    ~FrameCapture() override;
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;

    void OnAfterLateUpdate() override;
    void OnEndOfFrame() override;
    // Waits for every frame taken so far to be written. False when any could not be.
    bool Finish();
    int64_t written() const;
    int64_t failed() const;

  private:
    struct Job {
        int64_t frame = 0;
        Image image;
    };
    void Work();

    std::string folder_;
    int every_ = 1;
    bool wanted_ = false;  // this frame is one to capture
    mutable std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<Job> jobs_;
    int busy_ = 0;
    bool stopping_ = false;
    int64_t written_ = 0, failed_ = 0;
    bool reportedFailure_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace platform
