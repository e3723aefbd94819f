#pragma once
// WebRequest: an asynchronous request for a local file addressed as file://..., downloaded as
// an audio clip. The file is decoded on a worker thread and handed back on a later frame;
// failures (a missing or unreadable file, not audio, any other scheme) set the connection
// error flag and text. Nothing here reaches the network: every other scheme is refused.
//
//   auto request = WebRequest::GetAudioClip("file:///music/a.mp3", AudioType::MPEG);
//   request->SendWebRequest();
//   co_await WaitUntil([&] { return request->isDone(); });
//   if (request->isNetworkError()) Debug::LogError(request->error()); else clip =
//   request->audioClip(); request->Dispose();
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "utility/web/AudioType.h"

namespace QuokilGames {

class WebRequest {
  public:
    static std::shared_ptr<WebRequest> GetAudioClip(std::string uri, AudioType audioType);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return url_; }
    AudioType audioType() const { return audioType_; }

    void SendWebRequest();
    // True from the first frame after the send on which the result is there.
    bool isDone();
    bool isNetworkError();
    const std::string& error();
    // The decoded clip, or null before completion and after an error.
    std::shared_ptr<platform::AudioClip> audioClip();
    // Waits for the worker (if any) and releases the result; later calls do nothing.
    void Dispose();

    // With repeatable arrival (headless runs), a result always arrives on the frame after the
    // send, waiting for the worker if need be, so a run is the same frame for frame.
    static void SetRepeatableArrival(bool repeatable);

    static constexpr const char* kFileScheme = "file://";

  private:
    WebRequest(std::string uri, AudioType audioType);
    struct Shared;
    std::string url_;
    AudioType audioType_;
    std::shared_ptr<Shared> shared_;
    int64_t sentFrame_ = -1;
    bool done_ = false;
    bool disposed_ = false;
};

}  // namespace QuokilGames
