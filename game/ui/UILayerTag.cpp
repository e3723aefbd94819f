#include "game/ui/UILayerTag.h"

#include <algorithm>

#include "game/ui/UIButton.h"
#include "platform/core/GameObject.h"

namespace game {

void UILayerTag::Init() {
    for (UIButton* button : gameObject()->GetComponentsInChildren<UIButton>()) {
        button->layer = layer;
        button->Init();
        // Every show re-initialises the page; a button is registered once.
        if (std::find(buttons.begin(), buttons.end(), button) == buttons.end())
            buttons.emplace_back(button);
    }
}

void UILayerTag::Flush(int currentLayer) {
    const bool current = layer == currentLayer;
    gameObject()->SetActive(current);
    // Even a page that was already current restarts its buttons and replays their pop-in.
    if (current) Init();
}

}  // namespace game
