#pragma once
// Screens (UI types) and their pages (layers): exactly one of each is current. The manager
// shows the current page, hides the rest, and maps the first touch to the button under it.
#include <array>
#include <vector>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class UIButton;
class UITypeTag;

enum class UIType { Title = 0, Play = 1, Credits = 2, Option = 3, NONE_UI = 4, COUNT = 5 };

class UIManager : public platform::Component {
  public:
    static inline UIType currentState = UIType::Title;
    static inline int currentLayer = 0;
    static inline std::array<Ref<UITypeTag>, static_cast<size_t>(UIType::COUNT)> types{};
    static inline Ref<platform::Camera> uiCamera;
    static inline uint32_t layerMask = 0;
    static inline Ref<UIManager> instance;
    static inline bool isPressing = false;

    Ref<platform::ParticleSystem> fadeToAlpha;

    // Called once on the manager copied from the UI template.
    void Init();
    // Ignored until the scene composition has finished (AssetHolder::isInitialized).
    static void SwitchUI(UIType type, int layerID);
    static void SwitchUI(int layerID);
    static void UIStateFlush();
    // Registers a button made at run time on the page at position `layer` of screen `type`.
    static void AddButton(UIButton* button, UIType type, int layer);
    // The button under the first touch, or null.
    static UIButton* CheckButtonHit();

    void Update() override;

    // Tests: back to the state of a fresh start.
    static void ResetState();
};

}  // namespace game
