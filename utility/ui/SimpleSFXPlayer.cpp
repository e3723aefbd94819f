/*
 * Maps UI events to clips. The event handlers call PlayFor, which stores the index of a module
 * with that timing and calls Play; Play checks that sound is allowed and passes the clip to
 * OnPlaySfx.
 */
#include "utility/ui/SimpleSFXPlayer.h"

#include "platform/ui/EventSystem.h"

namespace QuokilGames {

bool SimpleSFXPlayer::IsInteractable() const {
    if (!m_GroupsAllowInteraction || !m_Interactable) return false;
    const platform::ui::Selectable* selectable = m_SelectableCache.get();
    return !selectable || selectable->IsInteractable();
}

void SimpleSFXPlayer::OnCanvasGroupChanged() {
    m_GroupsAllowInteraction = platform::ui::CanvasGroup::GroupsAllowInteraction(gameObject());
}

void SimpleSFXPlayer::Play() {
    // playOnAwake gates every event, not just the first: until Start sets it, or it is set
    // beforehand, nothing is sent.
    if (!IsInteractable() || !playOnAwake) return;
    if (_currentPlayerModule < 0 || _currentPlayerModule >= static_cast<int>(playerModules.size()))
        return;
    if (OnPlaySfx) OnPlaySfx(playerModules[static_cast<size_t>(_currentPlayerModule)].clip);
    _currentPlayerModule = -1;
}

void SimpleSFXPlayer::PlayFor(PlayTiming timing) {
    // Cleared first because Play can return early and leave an old index, which an event without a
    // module would then play.
    _currentPlayerModule = -1;
    for (size_t i = 0; i < playerModules.size(); ++i) {
        // The first match wins: with timings OnScroll, OnClickUp, OnClickUp, a click up picks
        // index 1.
        if (playerModules[i].playTiming == timing) {
            _currentPlayerModule = static_cast<int>(i);
            break;
        }
    }
    Play();
}

void SimpleSFXPlayer::Start() {
    playOnAwake = true;
    m_SelectableCache = GetComponent<platform::ui::Selectable>();
}

void SimpleSFXPlayer::OnEnable() {
    platform::ui::EventSystem::Ensure();
    // Refreshes the cached group flag before PlayFor, since IsInteractable reads it.
    OnCanvasGroupChanged();
    PlayFor(PlayTiming::OnEnable);
}

void SimpleSFXPlayer::OnDisable() {
    PlayFor(PlayTiming::OnDisable);
}
void SimpleSFXPlayer::OnPointerEnter(const platform::ui::PointerEventData&) {
    PlayFor(PlayTiming::OnHoverEnter);
}
void SimpleSFXPlayer::OnPointerExit(const platform::ui::PointerEventData&) {
    PlayFor(PlayTiming::OnHoverExit);
}
void SimpleSFXPlayer::OnPointerDown(const platform::ui::PointerEventData&) {
    PlayFor(PlayTiming::OnClickDown);
}
void SimpleSFXPlayer::OnPointerUp(const platform::ui::PointerEventData&) {
    PlayFor(PlayTiming::OnClickUp);
}
void SimpleSFXPlayer::OnScroll(const platform::ui::PointerEventData&) {
    PlayFor(PlayTiming::OnScroll);
}

}  // namespace QuokilGames
