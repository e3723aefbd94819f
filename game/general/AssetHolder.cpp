/*
 * Builds the objects the title and play scenes share, then keeps them across scene loads. The
 * first holder's Awake does all the building, in an order that matters: the music player comes
 * before the song dots, whose number depends on its song list, and the UI comes before the dots
 * that are parented to it. The controllers, visualiser bars, avatar and platforms are left
 * inactive; AwakeContoller later switches the controllers on, and Pack brings a transform back
 * under the holder.
 */
#include "game/general/AssetHolder.h"

#include "game/gameplay/Plat.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/gameplay/Tuning.h"
#include "game/music/AudioEffectBehavior.h"
#include "game/music/Music.h"
#include "game/music/Sfx.h"
#include "game/title/SongSlideButton.h"
#include "game/title/SongSwitcher.h"
#include "game/ui/UIButton.h"
#include "game/ui/UIManager.h"
#include "game/visual/CameraRectFixedByBanner.h"
#include "game/visual/ColorChanger.h"
#include "game/visual/DistortionWave.h"
#include "game/visual/GameQualitySetting.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/text/Localisation.h"

namespace game {

using namespace platform;

float AssetHolder::screenRatioAdjust() {
    // The window's size now, not the one first seen: a desktop window can be resized, and its
    // cameras' box (CameraRectFixedByBanner) follows at once; a factor taken from the first
    // size against the new box would squeeze or spread everything placed by it.
    const Rect& r = CameraRectFixedByBanner::rect;
    // The camera box is a fraction of the window, so its pixel size is used. A full 1080 by 1920
    // window gives 0.5625 * 1.7778 = 1, and 1536 by 2048 gives about 1.33. A height of zero falls
    // back to 1 to avoid the division.
    const float h = static_cast<float>(Screen::height) * r.height;
    return h > 0 ? static_cast<float>(Screen::width) * r.width / h * 1.7777778f : 1.0f;
}

std::string AssetHolder::GetTextValue(const std::string& id) {
    return Localisation::Get(id);
}

void AssetHolder::AwakeContoller() {
    if (Sfx::player) Sfx::player->gameObject()->SetActive(true);
    // The music player is made active before Init runs, and Init runs again on every call.
    if (Music::player) {
        Music::player->gameObject()->SetActive(true);
        Music::player->Init();
    }
    if (ColorChanger* cc = ColorChanger::instance()) cc->gameObject()->SetActive(true);
}

void AssetHolder::Pack(Transform* packed) {
    if (packed) packed->SetParent(transform());
}

void AssetHolder::Awake() {
    if (isInitialized) return;  // a holder in a scene loaded again stays inert
    instance = this;
    DontDestroyOnLoad(gameObject());

    // Controllers, only where none exists yet.
    auto spawnController = [](bool exists, const char* path) {
        // An existing controller is kept, so a second one is not made beside it. A prefab that
        // fails to load is passed over quietly.
        if (exists) return;
        if (GameObject* go = Instantiate(Resources::Load(path))) go->SetActive(false);
    };
    spawnController(static_cast<bool>(Sfx::player), "Prefabs/SfxPlayer");
    spawnController(static_cast<bool>(Music::player), "Prefabs/MusicPlayer");
    spawnController(ColorChanger::instance() != nullptr, "Prefabs/ColorChanger");

    // The visualiser: 2 rows of 7 bars.
    if (const Prefab* bar = Resources::Load("Prefabs/AudioEffect")) {
        for (int row = 0; row < 2; ++row)
            for (int c = -3; c <= 3; ++c) {
                // The rows slope opposite ways: from left to right the first climbs from -12.1 to
                // -11.5, the second sinks from -9.9 to -10.5.
                const float y = row == 0 ? -12.0f + static_cast<float>(c + 2) * 0.1f
                                         : -10.0f - static_cast<float>(c + 2) * 0.1f;
                GameObject* go =
                    Instantiate(bar, Vector3(static_cast<float>(c), y, static_cast<float>(row)),
                                Quaternion::identity());
                // The bars are not children of the holder, so each one has to be kept across scene
                // loads by itself.
                DontDestroyOnLoad(go);
                auto* fx = go->GetComponent<AudioEffectBehavior>();
                audioVisualizer.emplace_back(fx);
                // The first row takes 3, 6, up to 21 from left to right and the second 20, 17,
                // down to 2, so no two bars share a value.
                if (fx) fx->feq = row == 0 ? 3 * c + 12 : 20 - 3 * (c + 3);
                go->SetActive(false);
            }
    }

    // The avatar.
    if (GameObject* go = Instantiate(Resources::Load("Prefabs/Player"))) {
        player = go->GetComponent<PlayerBehavior>();
        // Set here, while the avatar is still to be put to sleep, so others can find it through
        // the static before it is first activated.
        PlayerBehavior::instance = player;
        // As a child of the holder, the avatar survives scene loads with it and needs no
        // DontDestroyOnLoad of its own.
        go->transform()->SetParent(transform());
        go->SetActive(false);
    }

    // The platforms.
    if (const Prefab* platPrefab = Resources::Load("Prefabs/Plat"))
        for (int i = 0; i < LevelTuning::kPlatformCount; ++i) {
            GameObject* go = Instantiate(platPrefab);
            go->transform()->SetParent(transform());
            plats.emplace_back(go->GetComponent<Plat>());
            go->SetActive(false);
        }

    // The UI.
    if (GameObject* ui = Instantiate(Resources::Load("Prefabs/UI/UICamera")))
        if (auto* m = ui->GetComponent<UIManager>()) m->Init();

    // The title's song dots.
    const int n = Music::player ? static_cast<int>(Music::player->songNameList.size()) : 0;
    // Indexed by song number, with slot 0 left null. With 8 songs there are 6 slots and dots for
    // songs 1 to 5; the first song and the last two have none. Without a music player the list is
    // empty.
    SongSwitcher::dot.assign(static_cast<size_t>(std::max(n - 2, 0)), nullptr);
    if (const Prefab* dotPrefab = n > 3 ? Resources::Load("Prefabs/TitleScene/UI/Dot") : nullptr) {
        for (int i = 1; i <= n - 3; ++i) {
            GameObject* go = Instantiate(dotPrefab);
            auto* sr = go->GetComponent<SpriteRenderer>();
            SongSwitcher::dot[static_cast<size_t>(i)] = sr;
            // The cover list may be shorter than the song list; a dot beyond its end keeps the
            // prefab's sprite.
            if (sr && i < static_cast<int>(Music::player->songCoverList.size()))
                sr->sprite = Music::player->songCoverList[static_cast<size_t>(i)];
            if (UIManager::instance)
                go->transform()->SetParent(UIManager::instance->transform(), false);
            go->transform()->SetLocalScale({0.15f, 0.15f, 0.15f});
            const float span = static_cast<float>(n - 3);
            // Spreads the dots evenly about x = 0. With 8 songs the span is 5, so x is 1.125 * (i
            // - 3), from -2.25 to 2.25. With 4 songs the single dot stands at 0.
            go->transform()->SetLocalPosition(
                {5.625f / span * (static_cast<float>(i) - (span * 0.5f + 0.5f)), -4.65f, 0.6f});
            if (auto* button = go->GetComponent<SongSlideButton>()) {
                button->songID = i;
                button->isAutoCorrectPosition = false;
                // The switcher spreads the row for the screen's shape itself.
                button->isIgnoreScreen = true;
                UIManager::AddButton(button, UIType::Title, 0);
            }
        }
    }

    // The distortion wave.
    if (GameObject* go = Instantiate(Resources::Load("Prefabs/DistortionWave"))) {
        distortionWave = go->GetComponent<DistortionWave>();
        DontDestroyOnLoad(go);
        // Only the renderer is switched off; the object itself stays active.
        if (auto* mr = go->GetComponent<MeshRenderer>()) mr->SetEnabled(false);
    }
    isInitialized = true;
}

}  // namespace game
