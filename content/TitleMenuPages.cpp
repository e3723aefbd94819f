// The title screen's menu pages: the options entry and the EPIC entry on the title page, the
// options page, the delete-data confirmation and the EPIC badge page with its falling
// character. The view is 4.5 by 8 units (x -2.25..2.25, y -4..4 about each page's origin).
#include "content/TitleMenuPages.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/Library.h"
#include "content/Parts.h"
#include "game/menu/AdsButton.h"
#include "game/menu/AudioCalibration.h"
#include "game/menu/CalibrationOpenButton.h"
#include "game/menu/CalibrationPad.h"
#include "game/menu/CalibrationSaveButton.h"
#include "game/menu/CheatButton.h"
#include "game/menu/ComfortButton.h"
#include "game/menu/DeleteDataButton.h"
#include "game/menu/DeleteDataCheckButton.h"
#include "game/menu/DeleteDataNotCheckButton.h"
#include "game/menu/EpicBackButton.h"
#include "game/menu/LoopButton.h"
#include "game/menu/MusicButton.h"
#include "game/menu/SfxButton.h"
#include "game/menu/TitleGrading.h"
#include "game/menu/TitleOption.h"
#include "game/menu/TitleUIBackButton.h"
#include "game/menu/VoiceButton.h"
#include "game/menu/VolumeButton.h"
#include "game/menu/VolumeReadout.h"
#include "game/music/SoundVolumes.h"
#include "game/title/WatchBestRunButton.h"
#include "game/ui/QualityButton.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/text/Localisation.h"

namespace content {

using namespace platform;
using namespace game;

namespace {

// Character size at font size 64 for letters `em` world units tall under a parent of scale
// `parentScale`.
float CharacterSize(float em, float parentScale = 1.0f) {
    return em / (6.4f * parentScale);
}

std::string Text(const char* key) {
    return Localisation::Get(key);
}

// The options page's icons and their captions.
constexpr float kIcon = 0.8f;
constexpr float kCaptionEm = 0.2f;
constexpr float kCaptionGap = 0.62f;  // world units from an icon's centre down to its caption

// A caption under a button, as the button's child: it pops in and out with it.
void Caption(UIButton* button, const char* key, float buttonSize) {
    TextMesh* t = Label(button->transform(), "Caption", Text(key),
                        {0, -kCaptionGap / buttonSize, 0}, CharacterSize(kCaptionEm, buttonSize));
    t->color = Color(1, 1, 1, 0.85f);
}

// A centred grid button: it keeps its place on wide screens, in line with its neighbours.
template <class Button>
Button* GridButton(Transform* page, const std::string& name, const std::string& art, Vector3 local,
                   const char* caption) {
    auto* b = MakeButton<Button>(page, name, art, local, kIcon);
    b->isIgnoreScreen = true;
    if (caption) Caption(b, caption, kIcon);
    return b;
}

// Draws only the faces of a convex mesh that face the camera, shaded by their turn toward a
// light. The renderer draws without a depth test, so a solid shape seen from any angle needs
// its hidden faces left out; the cameras here look along +z.
class FrontFaces : public Component {
  public:
    std::shared_ptr<Mesh> shape;  // the whole mesh; the filter's mesh is what is drawn
    Color color = Color::white();

    void LateUpdate() override { Refresh(); }
    // Takes the faces that are turned toward the camera now.
    void Refresh() {
        if (!shown_) Prepare();
        if (!shown_) return;
        static const Vector3 kLight = Vector3(-0.45f, 0.6f, -0.65f).normalized();
        const Quaternion rotation = transform()->rotation();
        shown_->triangles.clear();
        for (size_t f = 0; f < normals_.size(); ++f) {
            const Vector3 n = rotation * normals_[f];
            if (n.z >= -0.02f) continue;
            const float light = 0.5f + 0.5f * std::max(0.0f, Vector3::Dot(n, kLight));
            const Color c{color.r * light, color.g * light, color.b * light, color.a};
            for (int k = 0; k < 3; ++k) {
                const int i = shape->triangles[3 * f + static_cast<size_t>(k)];
                shown_->triangles.push_back(i);
                shown_->colors[static_cast<size_t>(i)] = c;
            }
        }
    }

  private:
    void Prepare() {
        auto* filter = GetComponent<MeshFilter>();
        if (!filter || !shape) return;
        shown_ = std::make_shared<Mesh>(*shape);
        shown_->colors.assign(shape->vertices.size(), color);
        filter->mesh = shown_;
        // Outward normals: the shape is convex about its origin, so a face's normal points
        // away from the origin whichever way its triangles wind.
        normals_.clear();
        const auto& v = shape->vertices;
        for (size_t t = 0; t + 2 < shape->triangles.size(); t += 3) {
            const Vector3 a = v[static_cast<size_t>(shape->triangles[t])];
            const Vector3 b = v[static_cast<size_t>(shape->triangles[t + 1])];
            const Vector3 c = v[static_cast<size_t>(shape->triangles[t + 2])];
            Vector3 n = Vector3::Cross(b - a, c - a).normalized();
            if (Vector3::Dot(n, (a + b + c) / 3.0f) < 0.0f) n = -n;
            normals_.push_back(n);
        }
    }

    std::shared_ptr<Mesh> shown_;
    std::vector<Vector3> normals_;
};

// The EPIC page's character: a thick round puck wearing the avatar's face on its front.
GameObject* BuildMiu(Transform* page) {
    GameObject* go = Node(page, "Miu", EpicBackButton::kMiuStart);
    go->transform()->SetLocalEulerAngles(EpicBackButton::kMiuStartEuler);
    constexpr float radius = 0.6f, depth = 0.5f;
    constexpr int segments = 28;
    std::vector<Vector2> outline;
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * Mathf::PI * static_cast<float>(i) / segments;
        outline.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    std::shared_ptr<Mesh> mesh = Mesh::Extrude(outline, depth);

    // Texture coordinates into the face sprite's cell of its atlas: the front cap shows the
    // face's disc (106 of 128 pixels of the cell's half-width, its centre 4 pixels low); every
    // other face samples the plain top of the head.
    Sprite* face = Library::Art("ui/epic_character");
    const Vector4 cell = face->uv();
    auto atlasUv = [&](float fx, float fyFromTop) {
        return Vector2{cell.x + (cell.z - cell.x) * fx, cell.y + (cell.w - cell.y) * fyFromTop};
    };
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
        const Vector3 p = mesh->vertices[i];
        const bool frontCap = i < outline.size();  // Extrude lists the front cap's corners first
        mesh->uv[i] = frontCap ? atlasUv(0.5f + p.x / radius * (106.0f / 256.0f),
                                         0.5156f - p.y / radius * (106.0f / 256.0f))
                               : atlasUv(0.5f, 0.3f);
    }

    go->AddComponent<MeshFilter>()->mesh = mesh;
    auto* mr = go->AddComponent<MeshRenderer>();
    MaterialRef material = Material::Create("Sprites/Default");
    material->SetMainTexture(face->texture);
    mr->SetSharedMaterial(material);
    mr->sortingOrder = 30;
    auto* faces = go->AddComponent<FrontFaces>();
    faces->shape = mesh;
    faces->color = Color(1.0f, 0.86f, 0.5f, 1.0f);
    faces->Refresh();
    return go;
}

// The wave that grows out of the landing: a disc that displaces the picture behind it in a
// ring, with a faint visible ring so that it reads on a still frame too.
GameObject* BuildDistortion(Transform* page) {
    GameObject* go =
        Node(page, "Distortion", {EpicBackButton::kMiuEnd.x, EpicBackButton::kMiuEnd.y, 0});
    go->transform()->SetLocalScale(Vector3::one() * EpicBackButton::kWaveStartScale);
    go->AddComponent<MeshFilter>()->mesh = Mesh::Disc(0.5f, 64);
    auto* mr = go->AddComponent<MeshRenderer>();
    MaterialRef material = Material::Create("Custom/Distortion");
    material->SetVector("_IntensityAndScrolling", {0.0f, 0.3f, 0.0f, 0.0f});
    mr->SetSharedMaterial(material);
    mr->sortingOrder = 50;
    GameObject* ring = Node(go->transform(), "Ring");
    Picture(*ring, "gameplay/ring", 1.0f, 45, Color(1.0f, 0.9f, 0.6f, 0.35f));
    return go;
}

// Sparks thrown up by the landing.
ParticleSystem* BuildStomp(Transform* page) {
    GameObject* go =
        Node(page, "StompPar", {EpicBackButton::kMiuEnd.x, EpicBackButton::kMiuEnd.y - 0.5f, 0});
    go->SetActive(false);  // set up before it wakes, so that it does not play on waking
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 0.8f;
    ps->main.playOnAwake = false;
    ps->main.startLifetime = MinMaxCurve(0.45f, 0.8f);
    ps->main.startSpeed = MinMaxCurve(2.5f, 5.0f);
    ps->main.startSize = MinMaxCurve(0.12f, 0.3f);
    ps->main.startColor =
        MinMaxGradient(Color(1.0f, 0.95f, 0.6f, 1.0f), Color(1.0f, 0.6f, 0.25f, 1.0f));
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->emission.rateOverTime = MinMaxCurve(0.0f);
    ps->emission.bursts = {ParticleBurst{0.0f, 36}};
    ps->shape.shapeType = ParticleSystemShapeType::Circle;
    ps->shape.radius = 0.4f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.start = Color::white();
    ps->colorOverLifetime.end = Color(1, 1, 1, 0);
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.start = 1.0f;
    ps->sizeOverLifetime.end = 0.2f;
    go->SetActive(true);
    return ps;
}

// Over the song card, right: the selected song's best run, when one is kept, to watch again.
void BuildWatchBestRun(Transform* page) {
    GameObject* go = Node(page, "WatchBestRun", {1.25f, -1.98f, 0});
    AddTouchArea(*go);
    go->GetComponent<BoxCollider2D>()->size = {2.0f, 0.4f};
    auto* button = go->AddComponent<WatchBestRunButton>();
    button->isIgnoreScreen = true;
    button->pressedSfx = PressSounds();
    button->releasedSfx = ReleaseSounds();
    button->label =
        Label(go->transform(), "Caption", Text("Watch Best Run"), {}, CharacterSize(kCaptionEm));
    button->label->color = Color(1, 1, 1, 0);
}

void BuildTitlePage(Transform* page) {
    // The top corners: the turning options gear on the left, the EPIC entry on the right.
    MakeButton<TitleOption>(page, "Options", "ui/button_options", {-1.75f, 3.45f, 0}, 0.5f);
    auto* epic = MakeButton<AdsButton>(page, "Epic", "ui/button_badge", {1.75f, 3.45f, 0}, 0.5f);
    epic->proSprite = Library::Art("ui/button_badge");
    BuildWatchBestRun(page);
}

// The options page's rows, top to bottom.
constexpr float kRowSound = 2.25f;     // the three mute switches
constexpr float kRowVolume = 1.12f;    // their volumes, under their captions
constexpr float kRowMusic = 0.0f;      // the music's two modes
constexpr float kRowPicture = -1.45f;  // quality, deleting the data, the tester's unlock
constexpr float kRowComfort = -2.7f;  // reduced flashing and reduced motion, beside the back button
constexpr float kStepper = 0.3f;      // the - and + buttons
constexpr float kStepperGap = 0.44f;  // from the readout's centre to each

// A volume's - and + either side of its readout, under its mute switch.
void VolumeStepper(Transform* page, const std::string& name, SoundVolumes::Kind kind, float x) {
    auto* readout = Node(page, name + "Volume", {x, kRowVolume, 0})->AddComponent<VolumeReadout>();
    readout->kind = kind;
    readout->text = Label(readout->transform(), "Readout",
                          VolumeReadout::Format(SoundVolumes::Get(kind)), {}, CharacterSize(0.17f));
    readout->text->color = Color(1, 1, 1, 0.85f);
    for (int sign : {-1, 1}) {
        auto* b = MakeButton<VolumeButton>(page, name + (sign < 0 ? "Down" : "Up"),
                                           sign < 0 ? "ui/button_minus" : "ui/button_plus",
                                           {x + sign * kStepperGap, kRowVolume, 0}, kStepper);
        b->isIgnoreScreen = true;
        b->kind = kind;
        b->step = sign * SoundVolumes::kStep;
    }
}

void BuildOptionsPage(Transform* page) {
    Label(page, "Heading", Text("Menu.Options"), {0, 3.2f, 0}, CharacterSize(0.42f));

    // Sound: music, effects, voices, each with its volume under it.
    auto* music = GridButton<MusicButton>(page, "Music", "ui/button_music_on",
                                          {-1.4f, kRowSound, 0}, "Menu.Music");
    music->muted = Library::Art("ui/button_music_off");
    music->notMuted = Library::Art("ui/button_music_on");
    auto* sfx = GridButton<SfxButton>(page, "Sfx", "ui/button_sound_on", {0.0f, kRowSound, 0},
                                      "Menu.Sound");
    sfx->muted = Library::Art("ui/button_sound_off");
    sfx->notMuted = Library::Art("ui/button_sound_on");
    auto* voice = GridButton<VoiceButton>(page, "Voice", "ui/button_voice_on", {1.4f, kRowSound, 0},
                                          "Menu.Voices");
    voice->muted = Library::Art("ui/button_voice_off");
    voice->notMuted = Library::Art("ui/button_voice_on");
    VolumeStepper(page, "Music", SoundVolumes::Kind::Music, -1.4f);
    VolumeStepper(page, "Sfx", SoundVolumes::Kind::Effects, 0.0f);
    VolumeStepper(page, "Voice", SoundVolumes::Kind::Voice, 1.4f);

    // The music's two modes, and the sound's sync.
    GridButton<LoopButton>(page, "LoopOne", "ui/button_loop_one", {-1.4f, kRowMusic, 0},
                           "Menu.LoopOne")
        ->isLoop = true;
    GridButton<LoopButton>(page, "LoopAll", "ui/button_loop_all", {0.0f, kRowMusic, 0},
                           "Menu.LoopAll")
        ->isLoop = false;
    // Lining the sound up with the taps, on a page of its own.
    GridButton<CalibrationOpenButton>(page, "Calibrate", "ui/button_calibrate",
                                      {1.4f, kRowMusic, 0}, "Menu.Calibrate");

    // Picture quality, erasing the saved data, the tester's unlock.
    auto* quality = GridButton<QualityButton>(page, "Quality", "ui/button_quality_low",
                                              {-1.4f, kRowPicture, 0}, "Menu.Quality");
    quality->QHigh = Library::Art("ui/button_quality_high");
    quality->QMedium = Library::Art("ui/button_quality_medium");
    quality->Qlow = Library::Art("ui/button_quality_low");
    quality->RefreshView();
    GridButton<DeleteDataButton>(page, "DeleteData", "ui/button_delete_data",
                                 {0.0f, kRowPicture, 0}, "Menu.DeleteData");
    GridButton<CheatButton>(page, "Cheat", "ui/button_trophies", {1.4f, kRowPicture, 0},
                            "Menu.Cheat");

    // Comfort: calmer light and calmer motion, either side of the back button.
    GridButton<ComfortButton>(page, "ReducedFlashing", "ui/button_reduced_flashing",
                              {-1.4f, kRowComfort, 0}, "Menu.ReducedFlashing")
        ->setting = ComfortButton::Setting::ReducedFlashing;
    GridButton<ComfortButton>(page, "ReducedMotion", "ui/button_reduced_motion",
                              {1.4f, kRowComfort, 0}, "Menu.ReducedMotion")
        ->setting = ComfortButton::Setting::ReducedMotion;

    MakeButton<TitleUIBackButton>(page, "Back", "ui/button_back", {0, -3.0f, 0}, 0.65f)
        ->isIgnoreScreen = true;
}

void BuildDeleteDataPage(Transform* page) {
    GameObject* dim = Node(page, "Dim", {0, 0, 1});
    Cover(*dim, Color(0, 0, 0, 0.6f));
    Label(page, "Question", Text("Menu.DeleteQuestion"), {0, 1.3f, 0}, CharacterSize(0.3f));
    TextMesh* warning =
        Label(page, "Warning", Text("Menu.DeleteWarning"), {0, 0.55f, 0}, CharacterSize(0.18f));
    warning->color = Color(1, 1, 1, 0.8f);
    auto* yes =
        MakeButton<DeleteDataCheckButton>(page, "Yes", "ui/button_check", {-0.9f, -0.9f, 0}, 0.9f);
    yes->isIgnoreScreen = true;
    auto* no =
        MakeButton<DeleteDataNotCheckButton>(page, "No", "ui/button_cross", {0.9f, -0.9f, 0}, 0.9f);
    no->isIgnoreScreen = true;
}

void BuildEpicPage(Transform* page) {
    GameObject* dim = Node(page, "Dim", {0, 0, 1});
    Cover(*dim, Color(0, 0, 0, 0.8f));

    // The badge appears, whole, as the character lands.
    auto* grading =
        MakeButton<TitleGrading>(page, "Grading", "grading/epic_badge", {0, 2.2f, 0}, 1.0f);
    grading->isIgnoreScreen = true;
    grading->delay = EpicBackButton::kFallTime;
    TextMesh* caption =
        Label(page, "Caption", Text("Menu.EpicCaption"), {0, 0.85f, 0}, CharacterSize(0.2f));
    caption->color = Color(1, 0.92f, 0.7f, 1);

    GameObject* miu = BuildMiu(page);
    GameObject* distortion = BuildDistortion(page);
    ParticleSystem* stomp = BuildStomp(page);

    auto* back =
        MakeButton<EpicBackButton>(page, "EpicBack", "ui/button_back", {0, -3.0f, 0}, 0.65f);
    back->isIgnoreScreen = true;
    back->miu = miu;
    back->distortion = distortion;
    back->stompPar = stomp;
    back->boom = Library::Sfx("badge_boom");
    back->awesome = Library::Voice("awesome", "announcer");
}

// The sound-sync page (title page 3): the click's ring in the middle, which is also where the
// taps go, the take's progress and verdict under it, and the way back and "Save" at the
// bottom.
void BuildCalibrationPageInto(Transform* page) {
    if (!page) return;
    Label(page, "Heading", Text("Calib.Heading"), {0, 3.2f, 0}, CharacterSize(0.36f));
    TextMesh* hint = Label(page, "Hint", Text("Calib.Hint"), {0, 2.55f, 0}, CharacterSize(0.2f));
    hint->color = Color(1, 1, 1, 0.85f);

    GameObject* holder = Node(page, "Calibration");
    auto* calibration = holder->AddComponent<AudioCalibration>();
    GameObject* ring = Node(page, "Ring", {0, 0.55f, 0});
    Picture(*ring, "gameplay/ring", 1.0f, 10, Color(1.0f, 0.9f, 0.6f, 0.9f));
    calibration->ring = ring;
    calibration->ringScale = 1.7f;

    // The pad: the whole band between the hint and the texts under the ring.
    GameObject* pad = Node(page, "CalibrationPad", {0, 0.55f, 0});
    AddTouchArea(*pad);
    pad->GetComponent<BoxCollider2D>()->size = {4.4f, 3.4f};
    pad->AddComponent<CalibrationPad>()->isIgnoreScreen = true;

    calibration->progress = Label(page, "Progress", "", {0, -1.55f, 0}, CharacterSize(0.22f));
    calibration->result = Label(page, "Result", "", {0, -2.05f, 0}, CharacterSize(0.2f));
    calibration->result->color = Color(1, 1, 1, 0.85f);

    auto* back = MakeButton<CalibrationOpenButton>(page, "CalibrationBack", "ui/button_back",
                                                   {-0.9f, -3.05f, 0}, 0.65f);
    back->isIgnoreScreen = true;
    back->toLayer = 1;
    auto* save = MakeButton<CalibrationSaveButton>(page, "CalibrationSave", "ui/button_check",
                                                   {0.9f, -3.05f, 0}, 0.65f);
    save->isIgnoreScreen = true;
    TextMesh* saveLabel = Label(save->transform(), "Caption", Text("Calib.Save"),
                                {0, -0.5f / 0.65f, 0}, CharacterSize(kCaptionEm, 0.65f));
    saveLabel->color = Color(1, 1, 1, 0.85f);
    calibration->saveIcon = save->GetComponent<SpriteRenderer>();
}

}  // namespace

void BuildTitleMenuPages(Transform* page0, Transform* page1, Transform* page2, Transform* page4) {
    if (page0) BuildTitlePage(page0);
    if (page1) BuildOptionsPage(page1);
    if (page2) BuildDeleteDataPage(page2);
    if (page4) BuildEpicPage(page4);
}

void BuildCalibrationPage(Transform* page3) {
    BuildCalibrationPageInto(page3);
}

}  // namespace content
