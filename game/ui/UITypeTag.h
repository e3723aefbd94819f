#pragma once
// One screen of the UI (title, play, credits): its pages, in hierarchy order.
#include <vector>

#include "game/PlatformTypes.h"
#include "game/ui/UIManager.h"
#include "platform/core/Component.h"

namespace game {

class UILayerTag;

class UITypeTag : public platform::Component {
  public:
    UIType state = UIType::Title;
    std::vector<Ref<UILayerTag>> layers;

    // Collects the active pages beneath this object and initialises each.
    void Init();
    // Shows this screen and its current page when it is the current screen, else hides it.
    void Flush(UIType currentState, int currentLayer);
};

}  // namespace game
