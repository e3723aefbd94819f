/*
 * Builds credit lines as tappable text objects and keeps their colour current. Create wires mesh,
 * collider and component together; the collider is what the credits page's ray hits before it
 * calls Pressed. Update reads the colour source again each frame, so a line follows a changing
 * palette or background.
 */
#include "game/boot/CreditsText.h"

#include <algorithm>
#include <cctype>

#include "game/visual/ColorChanger.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/TextMesh.h"

namespace game {

using namespace platform;

// The unsigned char parameter matters: isspace is undefined for negative values, which non-ASCII
// bytes can be as plain char.
bool CreditsText::HasUrl(const std::string& url) {
    return std::any_of(url.begin(), url.end(), [](unsigned char c) { return !std::isspace(c); });
}

CreditsText* CreditsText::Create(Transform* parent, const CreditsLine& line, Vector3 localPosition,
                                 float characterSize) {
    GameObject* go = GameObject::Create("CreditsText");
    if (parent) go->transform()->SetParent(parent, false);
    go->transform()->SetLocalPosition(localPosition);
    auto* mesh = go->AddComponent<TextMesh>();
    mesh->text = line.text;
    mesh->characterSize = characterSize;
    mesh->anchor = TextAnchor::MiddleCenter;
    mesh->alignment = TextAlignment::Center;
    auto* box = go->AddComponent<BoxCollider2D>();
    auto [lo, hi] = mesh->localBounds();
    Vector2 size = hi - lo;
    if (size.x <= 0.0f || size.y <= 0.0f) {
        // No font laid the text out (a run without glyphs): an estimate keeps lines tappable.
        const float em = mesh->emSize();
        // The width counts bytes, at 0.6 em each: ten bytes at em 2 give a 12 by 2 box, with lo at
        // (-6, -1) so that it is centred on the object.
        size = {em * 0.6f * static_cast<float>(line.text.size()), em};
        lo = size * -0.5f;
    }
    box->size = size;
    // The box is placed by its centre, hence the low corner plus half the size.
    box->offset = lo + size * 0.5f;
    auto* credits = go->AddComponent<CreditsText>();
    credits->isChangeColor = line.color;
    credits->goToUrl = line.url;
    // Set here, so Start's lookup serves only components made without Create.
    credits->text = mesh;
    return credits;
}

void CreditsText::Start() {
    if (!text) text = GetComponent<TextMesh>();
}

void CreditsText::Update() {
    if (!text) return;
    switch (isChangeColor) {
        case ColorType::COLORA:
            // Without a colour cycle the line keeps its last colour.
            if (ColorChanger* cc = ColorChanger::instance()) text->color = cc->colorA;
            break;
        case ColorType::BACKGROUND:
            if (Camera* main = Camera::main()) text->color = main->backgroundColor;
            break;
        case ColorType::NONE:
            break;
    }
}

void CreditsText::Pressed() {
    if (!HasUrl(goToUrl)) return;
    // The application refuses anything but http and https (with a warning in the log).
    Application::OpenURL(goToUrl);
}

}  // namespace game
