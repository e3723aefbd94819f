#include "utility/audio/MusicPicker.h"

#include "platform/core/Debug.h"
#include "utility/web/WebRequest.h"

namespace QuokilGames {

platform::Coroutine MusicPicker::LoadMusic(const std::string& filePath, ClipAction action) {
    MusicPicker* picker = Instance();
    return picker->StartCoroutine(picker->LoadMusicTask(filePath, std::move(action)));
}

platform::Routine MusicPicker::LoadMusicTask(std::string filepath, ClipAction action) {
    std::shared_ptr<platform::AudioClip> clip;
    const std::string url = WebRequest::kFileScheme + filepath;  // unescaped, as given
    std::shared_ptr<WebRequest> request = WebRequest::GetAudioClip(url, AudioType::MPEG);
    // Disposed on every path, also when the sequence is stopped while it waits.
    struct DisposeGuard {
        std::shared_ptr<WebRequest> request;
        ~DisposeGuard() { request->Dispose(); }
    } guard{request};
    request->SendWebRequest();
    co_await platform::WaitUntil([request] { return request->isDone(); });
    if (request->isNetworkError())
        platform::Debug::LogError(request->error());
    else
        clip = request->audioClip();
    request->Dispose();
    if (action) action(clip);
}

}  // namespace QuokilGames
