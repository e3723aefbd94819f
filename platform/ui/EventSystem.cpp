/*
 * One static instance holds the pointer and selection state, and the static functions work on it.
 * Each frame Dispatch reads the mouse, finds the object hit, updates the hover chain, and then
 * handles a press and a release in that order. A press records who gets the later up and click
 * events, and the release uses and clears that record. Objects are kept between frames as Refs and
 * looked up again before use, because they may be gone by then.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/core/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace platform::ui {

namespace {
EventSystem& System() {
    static EventSystem system;
    return system;
}

GameObject* ParentOf(GameObject* go) {
    Transform* p = go->transform()->parent();
    return p ? p->gameObject() : nullptr;
}

// Every component of `go` that handles H.
template <class H>
std::vector<H*> HandlersOn(GameObject* go) {
    // Handler interfaces are not components themselves, so each component is cross-cast to H.
    // Inactive or disabled components are left out, so they neither receive events nor stop the
    // upward search in HandlerObject.
    std::vector<H*> out;
    for (auto& c : go->components())
        if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled()) out.push_back(h);
    return out;
}

// The first object from `go` upwards that handles H.
template <class H>
GameObject* HandlerObject(GameObject* go) {
    // A click on a label without a click handler thus reaches the button that contains it.
    for (GameObject* level = go; level; level = ParentOf(level))
        if (!HandlersOn<H>(level).empty()) return level;
    return nullptr;
}

template <class H, class Data, class Fn>
void Send(GameObject* go, const Data& data, Fn fn) {
    // Callers pass the result of HandlerObject unchecked, so null simply means that nobody is
    // told.
    if (!go) return;
    // Collected first: a handler may change the object's components.
    std::vector<Ref<Component>> targets;
    for (H* h : HandlersOn<H>(go)) targets.emplace_back(dynamic_cast<Component*>(h));
    // A target that an earlier handler destroyed reads as null here and is skipped.
    for (auto& t : targets)
        if (Component* c = t.get()) fn(dynamic_cast<H*>(c), data);
}
}  // namespace

void EventSystem::Ensure() {
    // Later calls do nothing, so controls can call this each time they are enabled.
    static bool added = false;
    if (!added) {
        Engine::Instance().AddSystem(&System());
        added = true;
    }
}

GameObject* EventSystem::currentSelectedGameObject() {
    return System().selected_.get();
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    EventSystem& s = System();
    if (s.selected_.get() == go) return;
    BaseEventData data;
    data.selectedObject = go;
    GameObject* old = s.selected_.get();
    // Stored before any event goes out, so a handler that asks for the current selection already
    // gets the new one. Both events carry the new object in their data, also the deselect.
    s.selected_ = go;
    Send<IDeselectHandler>(old, data,
                           [](IDeselectHandler* h, const BaseEventData& d) { h->OnDeselect(d); });
    Send<ISelectHandler>(go, data,
                         [](ISelectHandler* h, const BaseEventData& d) { h->OnSelect(d); });
}

GameObject* EventSystem::hovered() {
    auto& chain = System().hoverChain_;
    return chain.empty() ? nullptr : chain.front().get();
}

GameObject* EventSystem::RaycastTop(Vector2 screenPoint) {
    std::vector<Canvas*> roots;
    // Only outermost canvases are roots. A nested canvas is reached through its root's children,
    // and its own sortingOrder plays no part here.
    for (Canvas* c : FindObjectsOfType<Canvas>())
        if (!c->transform()->parent() || !ParentOf(c->gameObject())->GetComponentInParent<Canvas>())
            if (c->IsEnabled()) roots.push_back(c);
    // The sort is stable, so canvases of equal order keep the sequence in which they were found.
    std::stable_sort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    // Each hit replaces the one before, so the last in drawing order wins: a hit on a canvas of
    // order 10 beats one on order 0.
    GameObject* top = nullptr;
    for (Canvas* canvas : roots)
        for (Graphic* g : canvas->gameObject()->GetComponentsInChildren<Graphic>())
            if (g->IsActive() && g->raycastTarget &&
                CanvasGroup::GroupsAllowRaycasts(g->gameObject()) && g->Raycast(screenPoint))
                top = g->gameObject();
    return top;
}

void EventSystem::Scroll(Vector2 delta) {
    PointerEventData data;
    data.position = Vector2(Input::mousePosition());
    data.scrollDelta = delta;
    // Uses the hover chain of the last dispatch; no new raycast is made.
    GameObject* over = hovered();
    data.pointerEnter = over;
    Send<IScrollHandler>(HandlerObject<IScrollHandler>(over), data,
                         [](IScrollHandler* h, const PointerEventData& d) { h->OnScroll(d); });
}

void EventSystem::OnBeginFrame() {
    Dispatch();
}

void EventSystem::OnShutdown() {
    // State is dropped silently: no exit, up or deselect events are sent.
    hoverChain_.clear();
    pressed_ = nullptr;
    clickTarget_ = nullptr;
    selected_ = nullptr;
    pointerSeen_ = false;
    lastMouse_ = {};
}

void EventSystem::UpdateHover(GameObject* hit, const PointerEventData& data) {
    std::vector<Ref<GameObject>> chain;
    // The chain runs from the hit object up to its root, so its front is what hovered() returns. A
    // null hit gives an empty chain, and everything hovered before gets an exit.
    for (GameObject* level = hit; level; level = ParentOf(level)) chain.emplace_back(level);
    auto contains = [](const std::vector<Ref<GameObject>>& list, GameObject* go) {
        return std::any_of(list.begin(), list.end(),
                           [&](const Ref<GameObject>& r) { return r.get() == go; });
    };
    // The old chain is copied and the new one stored before sending, so handlers see the new hover
    // state. Moving from one button to its sibling in a panel sends exit and enter to the buttons
    // and nothing to the panel, which is in both chains.
    const std::vector<Ref<GameObject>> old = hoverChain_;
    hoverChain_ = chain;
    for (const Ref<GameObject>& r : old)
        if (GameObject* go = r.get(); go && !contains(chain, go))
            Send<IPointerExitHandler>(
                go, data,
                [](IPointerExitHandler* h, const PointerEventData& d) { h->OnPointerExit(d); });
    // Walked backwards so that parents are entered before their children; exits above go from the
    // child outwards.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (GameObject* go = it->get(); go && !contains(old, go))
            Send<IPointerEnterHandler>(
                go, data,
                [](IPointerEnterHandler* h, const PointerEventData& d) { h->OnPointerEnter(d); });
}

void EventSystem::Dispatch() {
    const Vector3 mouse = Input::mousePosition();
    const bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0);
    // Nothing is sent until the pointer has moved or been pressed, so a pointer that was never
    // used does not hover over anything.
    if (down || up || Input::GetMouseButton(0) || !(mouse == lastMouse_)) pointerSeen_ = true;
    lastMouse_ = mouse;
    if (!pointerSeen_) return;

    PointerEventData data;
    data.position = Vector2(mouse);
    GameObject* hit = RaycastTop(data.position);
    data.pointerEnter = hit;
    UpdateHover(hit, data);

    if (down) {
        // The old selection is cleared before the down event is sent, so a control that selects
        // itself in OnPointerDown keeps its selection.
        GameObject* target = HandlerObject<IPointerDownHandler>(hit);
        // Pressing elsewhere than on the selection ends it.
        if (HandlerObject<ISelectHandler>(hit) != selected_.get()) SetSelectedGameObject(nullptr);
        pressed_ = target;
        // Looked up separately, since the object that handles clicks may be another than the one
        // that handles the press.
        clickTarget_ = HandlerObject<IPointerClickHandler>(hit);
        data.pointerPress = target;
        Send<IPointerDownHandler>(
            target, data,
            [](IPointerDownHandler* h, const PointerEventData& d) { h->OnPointerDown(d); });
    }
    if (up) {
        // The up event goes to the object that was pressed, wherever the pointer is now, so that
        // it can end its pressed state.
        data.pointerPress = pressed_.get();
        Send<IPointerUpHandler>(
            pressed_.get(), data,
            [](IPointerUpHandler* h, const PointerEventData& d) { h->OnPointerUp(d); });
        // A click needs the release to lead to the same click handler as the press; dragging off
        // the object first cancels it.
        if (GameObject* click = clickTarget_.get();
            click && HandlerObject<IPointerClickHandler>(hit) == click)
            Send<IPointerClickHandler>(
                click, data,
                [](IPointerClickHandler* h, const PointerEventData& d) { h->OnPointerClick(d); });
        pressed_ = nullptr;
        clickTarget_ = nullptr;
    }
}

}  // namespace platform::ui
