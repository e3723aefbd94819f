/*
 * Passes start-up work on to the content library when PULSEHOP_HAS_CONTENT is defined; otherwise
 * it registers one empty scene with a main camera, and loading and prefetching do nothing.
 */
#include "app/Content.h"

#ifdef PULSEHOP_HAS_CONTENT
#include "content/Content.h"
#include "content/Library.h"
#endif
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"

namespace app {

void RegisterContent() {
#ifdef PULSEHOP_HAS_CONTENT
    content::RegisterAll();
#else
    platform::SceneManager::Register("Empty", 0, [] { platform::GameObject::Create("Main Camera")->tag = "MainCamera"; });
#endif
}

void BeginLoadingContent() {
#ifdef PULSEHOP_HAS_CONTENT
    content::BeginLoading();
#endif
}

void PrefetchSounds() {
#ifdef PULSEHOP_HAS_CONTENT
    content::Library::PrefetchSounds();
#endif
}

}  // namespace app
