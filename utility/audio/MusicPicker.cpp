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
    // A request disposes of itself when the last reference goes, so a sequence stopped while
    // it waits still releases its request.
    request->SendWebRequest();
    // The wait is a named local and sees the request through the frame's own reference: a
    // temporary holding a reference inside the co_await expression is destroyed twice by
    // this compiler (g++ 12).
    WebRequest* pending = request.get();
    auto wait = platform::WaitUntil([pending] { return pending->isDone(); });
    co_await wait;
    if (request->isNetworkError())
        platform::Debug::LogError(request->error());
    else
        clip = request->audioClip();
    request->Dispose();
    if (action) action(clip);
}

}  // namespace QuokilGames
