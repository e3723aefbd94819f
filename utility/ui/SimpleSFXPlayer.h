#pragma once
// SimpleSFXPlayer: sounds for a UI element. It picks a clip for each kind of UI event (shown,
// hidden, pointer entering or leaving, pressed, released, scrolled) and hands it to one static
// callback an audio service can subscribe to. It stays silent while the element is not
// interactable, by the same rules as selectable controls (its own switch, canvas groups, a
// selectable on the element).
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Ref.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventInterfaces.h"
#include "platform/ui/Selectable.h"

namespace QuokilGames {

class SimpleSFXPlayer : public platform::ui::UIBehaviour,
                        public platform::ui::IPointerEnterHandler,
                        public platform::ui::IPointerExitHandler,
                        public platform::ui::IPointerDownHandler,
                        public platform::ui::IPointerUpHandler,
                        public platform::ui::IScrollHandler {
  public:
    enum class PlayTiming : int {
        OnEnable = 0,
        OnDisable = 1,
        OnHoverEnter = 2,
        OnHoverExit = 3,
        OnClickUp = 4,
        OnClickDown = 5,
        OnScroll = 6,
        DontPlay = 7,
    };
    struct PlayerModule {
        PlayTiming playTiming = PlayTiming::DontPlay;
        std::shared_ptr<platform::AudioClip> clip;
    };

    std::vector<PlayerModule> playerModules;
    bool playOnAwake = false;
    static inline std::function<void(std::shared_ptr<platform::AudioClip>)> OnPlaySfx;

    // Sends the selected module's clip when interactable and playOnAwake; clears the selection.
    void Play();
    virtual bool IsInteractable() const;
    void OnCanvasGroupChanged() override;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnPointerEnter(const platform::ui::PointerEventData& eventData) override;
    void OnPointerExit(const platform::ui::PointerEventData& eventData) override;
    void OnPointerDown(const platform::ui::PointerEventData& eventData) override;
    void OnPointerUp(const platform::ui::PointerEventData& eventData) override;
    void OnScroll(const platform::ui::PointerEventData& eventData) override;

    bool m_Interactable = true;
    bool m_GroupsAllowInteraction = true;
    platform::Ref<platform::ui::Selectable> m_SelectableCache;

  private:
    void PlayFor(PlayTiming timing);
    int _currentPlayerModule = -1;  // index into playerModules, -1 for none
};

}  // namespace QuokilGames
