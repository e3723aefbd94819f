#pragma once
// One page of a screen: its number and the buttons registered on it.
#include <vector>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class UIButton;

class UILayerTag : public platform::Component {
  public:
    int layer = 0;
    std::vector<Ref<UIButton>> buttons;

    // Gives every active button beneath the page this page's number and restarts it.
    void Init();
    void Flush(int currentLayer);
};

}  // namespace game
