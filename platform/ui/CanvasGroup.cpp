/*
 * Each setter stores a changed value and then tells the UI components of the subtree, so that they
 * can refresh what they derived from it. The three static queries keep no state: they walk from an
 * object up through its parents and read the groups afresh on each call. Disabled groups are
 * skipped in these walks.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/Transform.h"

namespace platform::ui {

namespace {
const GameObject* ParentOf(const GameObject* go) {
    const Transform* p = go->transform()->parent();
    return p ? p->gameObject() : nullptr;
}
}  // namespace

void CanvasGroup::SetAlpha(float a) {
    // An unchanged value returns here, which spares the walk over the whole subtree.
    if (a == alpha_) return;
    alpha_ = a;
    NotifyChanged();
}
void CanvasGroup::SetInteractable(bool v) {
    if (v == interactable_) return;
    interactable_ = v;
    NotifyChanged();
}
void CanvasGroup::SetBlocksRaycasts(bool v) {
    if (v == blocksRaycasts_) return;
    blocksRaycasts_ = v;
    NotifyChanged();
}
void CanvasGroup::SetIgnoreParentGroups(bool v) {
    if (v == ignoreParentGroups_) return;
    ignoreParentGroups_ = v;
    NotifyChanged();
}

void CanvasGroup::NotifyChanged() {
    if (!gameObject()) return;
    for (UIBehaviour* b : gameObject()->GetComponentsInChildren<UIBehaviour>(true))
        b->OnCanvasGroupChanged();
}

bool CanvasGroup::GroupsAllowInteraction(const GameObject* go) {
    bool allow = true;
    for (const GameObject* level = go; level; level = ParentOf(level)) {
        bool stop = false;
        for (CanvasGroup* g : level->GetComponents<CanvasGroup>()) {
            if (!g->IsEnabled()) continue;
            allow = allow && g->interactable();
            // Once one group refuses, no group above can turn the AND true again, so the walk may
            // end. Other groups on the same level are still read.
            if (!g->interactable() || g->ignoreParentGroups()) stop = true;
        }
        if (stop) break;
    }
    return allow;
}

bool CanvasGroup::GroupsAllowRaycasts(const GameObject* go) {
    for (const GameObject* level = go; level; level = ParentOf(level)) {
        bool stop = false;
        for (CanvasGroup* g : level->GetComponents<CanvasGroup>()) {
            if (!g->IsEnabled()) continue;
            // A blocking group decides at once, even when another group on the same object ignores
            // its parents.
            if (!g->blocksRaycasts()) return false;
            if (g->ignoreParentGroups()) stop = true;
        }
        if (stop) break;
    }
    return true;
}

float CanvasGroup::GroupAlpha(const GameObject* go) {
    float alpha = 1.0f;
    for (const GameObject* level = go; level; level = ParentOf(level)) {
        bool stop = false;
        for (CanvasGroup* g : level->GetComponents<CanvasGroup>()) {
            if (!g->IsEnabled()) continue;
            // Groups of 0.5 on the object and 0.5 on its parent give 0.25; if the lower one
            // ignores its parents, the result stays 0.5.
            alpha *= g->alpha();
            if (g->ignoreParentGroups()) stop = true;
        }
        if (stop) break;
    }
    return alpha;
}

}  // namespace platform::ui
