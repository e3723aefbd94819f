#pragma once
// The first scene of the app: makes the app-wide runtime settings, starts the silent sign-in,
// loads the trophy state and shows a loading percentage while "Logo" loads behind it.
#include <functional>
#include <string>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class Loading : public platform::Component {
  public:
    static constexpr const char* kLoadingTextId = "Loading... ";
    // Shown instead of the percentage once the next scene is ready; not localised.
    static constexpr const char* kReadyText = " Loading ";

    // True from app start until the title's first visit plays its voice and clears it.
    static inline bool firstTime = true;

    // What the app loads behind the loading screen before the logo may appear (its assets),
    // one step a frame, returning the fraction done; the percentage shown follows it. Set by
    // whoever builds the scene; without it the logo's load climbs as any scene load does.
    static inline std::function<float()> loadWork;

    Ref<platform::ParticleSystem> fade;
    // Full-screen cover, lifted once the logo scene may appear.
    Ref<platform::SpriteRenderer> mask;
    Ref<platform::TextMesh> text;

    // Percentage for a background load's progress: the engine holds a load that waits for
    // activation at 0.9, so 0.9 reads as 100. Halves round to the even neighbour.
    static int LoadingPercent(float progress);
    static std::string LoadingText(float progress);

    platform::Routine LoadLogo();

    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace game
