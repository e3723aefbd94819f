#pragma once
// PaletteControl: colours a selectable control from a palette by its interaction state
// (normal, highlighted, pressed, selected, disabled): a shadow image, a shadow effect and a
// gradient, any of which may be absent.
#include <memory>

#include "platform/core/Ref.h"
#include "platform/ui/EventInterfaces.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Shadow.h"
#include "utility/ui/Gradient.h"
#include "utility/ui/SelectablePalette.h"

namespace QuokilGames {

class PaletteControl : public platform::ui::UIBehaviour,
                       public platform::ui::IPointerDownHandler,
                       public platform::ui::IPointerUpHandler,
                       public platform::ui::IPointerExitHandler,
                       public platform::ui::ISelectHandler,
                       public platform::ui::IDeselectHandler,
                       public platform::ui::IPointerEnterHandler {
  public:
    enum class SelectionState {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Selected = 3,
        Disabled = 4
    };

    void SetPalette(std::shared_ptr<const SelectablePalette> _palette);
    // Disabled when the selectable is not interactable, else pressed, selected, highlighted or
    // normal, first match first.
    SelectionState currentSelectionState() const;
    void InstantClearState();
    void OnSelectionStateChagne(SelectionState state);
    static PaletteSet SetFor(const SelectablePalette& palette, SelectionState state);

    void OnPointerDown(const platform::ui::PointerEventData& eventData) override;
    void OnPointerUp(const platform::ui::PointerEventData& eventData) override;
    void OnPointerExit(const platform::ui::PointerEventData& eventData) override;
    void OnSelect(const platform::ui::BaseEventData& eventData) override;
    void OnDeselect(const platform::ui::BaseEventData& eventData) override;
    void OnPointerEnter(const platform::ui::PointerEventData& eventData) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    platform::Ref<Gradient> gradient;
    platform::Ref<platform::ui::Image> shadowImage;
    platform::Ref<platform::ui::Shadow> shadowComponent;
    std::shared_ptr<const SelectablePalette> palette;
    platform::Ref<platform::ui::Selectable> selectable;

    SelectionState lastSelectionState = SelectionState::Normal;
    bool isPointerInside = false;
    bool isPointerDown = false;
    bool hasSelection = false;
};

}  // namespace QuokilGames
