/*
 * Loads a local audio file on a worker thread while the caller polls. SendWebRequest starts the
 * worker, which leaves data or an error in Shared; isDone, which the result getters also call,
 * joins it and builds the clip. A request is sent at most once, and one disposed before completing
 * stays not done.
 */
#include "utility/web/WebRequest.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/audio/ClipData.h"
#include "platform/core/Engine.h"

namespace QuokilGames {

namespace {
bool gRepeatable = false;
}

struct WebRequest::Shared {
    std::thread worker;
    std::atomic<bool> finished{false};
    std::mutex mutex;
    std::shared_ptr<const platform::ClipData> data;
    std::string error;
    bool networkError = false;
    std::shared_ptr<platform::AudioClip> clip;
};

void WebRequest::SetRepeatableArrival(bool repeatable) {
    gRepeatable = repeatable;
}

std::shared_ptr<WebRequest> WebRequest::GetAudioClip(std::string uri, AudioType audioType) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(uri), audioType));
}

WebRequest::WebRequest(std::string uri, AudioType audioType)
    : url_(std::move(uri)), audioType_(audioType), shared_(std::make_shared<Shared>()) {}

WebRequest::~WebRequest() {
    Dispose();
}

void WebRequest::SendWebRequest() {
    // sentFrame_ is -1 until the first send, so a repeated call is ignored, even after a failure.
    if (sentFrame_ >= 0 || disposed_) return;
    sentFrame_ = platform::Engine::Instance().frame();
    const std::string scheme = kFileScheme;
    if (url_.compare(0, scheme.size(), scheme) != 0) {
        // Only local files are fetched; http and the rest are refused, not attempted.
        shared_->networkError = true;
        shared_->error = "Unsupported URL scheme: only file:// addresses are loaded (" + url_ + ")";
        shared_->finished = true;
        return;
    }
    const std::string path = url_.substr(scheme.size());
    std::shared_ptr<Shared> shared = shared_;
    // The worker holds its own reference to the shared state and a copy of the path, and never
    // touches this.
    shared_->worker = std::thread([shared, path] {
        std::string error;
        // Decoded here, off the main thread, rather than when first played.
        auto data = platform::ClipData::LoadAhead(path, platform::ClipLoadMode::Auto, error);
        {
            std::lock_guard lock(shared->mutex);
            shared->data = std::move(data);
            if (!shared->data) {
                shared->networkError = true;
                shared->error =
                    "Cannot load " + path + ": " + (error.empty() ? "unknown error" : error);
            }
        }
        // Set last, so once it reads true the data or error is already in place.
        shared->finished = true;
    });
}

bool WebRequest::isDone() {
    if (done_) return true;
    if (sentFrame_ < 0 || disposed_) return false;
    // Never on the frame of the send: a caller always sees the result on a later frame.
    if (platform::Engine::Instance().frame() <= sentFrame_) return false;
    // In repeatable mode an unfinished worker does not return false here; the join below blocks
    // until it ends.
    if (!shared_->finished && !gRepeatable) return false;
    // A refused scheme started no worker, so there is nothing to join.
    if (shared_->worker.joinable()) shared_->worker.join();
    std::lock_guard lock(shared_->mutex);
    // Built on the polling thread, and once only, since done_ short-circuits later calls.
    if (shared_->data) shared_->clip = std::make_shared<platform::AudioClip>(shared_->data);
    done_ = true;
    return true;
}

bool WebRequest::isNetworkError() {
    return isDone() && shared_->networkError;
}

const std::string& WebRequest::error() {
    static const std::string none;
    return isDone() ? shared_->error : none;
}

std::shared_ptr<platform::AudioClip> WebRequest::audioClip() {
    return isDone() ? shared_->clip : nullptr;
}

void WebRequest::Dispose() {
    if (disposed_) return;
    // Blocks until decoding ends; destroying a std::thread that is still joinable would terminate
    // the program.
    if (shared_->worker.joinable()) shared_->worker.join();
    disposed_ = true;
}

}  // namespace QuokilGames
