/*
 * Passes the current screen and page from the manager to this screen's pages, using the list that
 * Init gathers.
 */
#include "game/ui/UITypeTag.h"

#include "game/ui/UILayerTag.h"
#include "platform/core/GameObject.h"

namespace game {

void UITypeTag::Init() {
    layers.clear();
    for (UILayerTag* page : gameObject()->GetComponentsInChildren<UILayerTag>()) {
        layers.emplace_back(page);
        page->Init();
    }
}

void UITypeTag::Flush(UIType currentState, int currentLayer) {
    if (state != currentState) {
        // The pages keep their own state, hidden with the screen.
        gameObject()->SetActive(false);
        return;
    }
    // The screen is activated before its pages are flushed, since a page restarts the active
    // buttons beneath it.
    gameObject()->SetActive(true);
    for (auto& ref : layers)
        if (UILayerTag* page = ref) page->Flush(currentLayer);
}

}  // namespace game
