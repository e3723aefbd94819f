#pragma once
// CanvasGroup: alpha and interactability for a whole UI subtree. Changing a group tells every
// UI component at or below it (OnCanvasGroupChanged).
#include "platform/ui/UIBehaviour.h"

namespace platform::ui {

class CanvasGroup : public UIBehaviour {
  public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool v);
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool v);
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool v);

    void OnEnable() override { NotifyChanged(); }
    void OnDisable() override { NotifyChanged(); }

    // The interaction decision of the groups around `go`: walking up from `go`, the AND of the
    // interactable flags of the enabled groups met, stopping after the first level with a group
    // that is not interactable or that ignores its parents.
    static bool GroupsAllowInteraction(const GameObject* go);
    // Whether raycasts reach `go` (the same walk over blocksRaycasts).
    static bool GroupsAllowRaycasts(const GameObject* go);
    // The product of the alphas of the enabled groups around `go`, up to one ignoring parents.
    static float GroupAlpha(const GameObject* go);

  private:
    void NotifyChanged();
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace platform::ui
