#include "app/Runner.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/BestRuns.h"
#include "app/CustomSong.h"
#include "content/Content.h"
#include "content/Library.h"
#include "game/autoplay/Autoplay.h"
#include "game/custom/CustomSongs.h"
#include "game/custom/MyMusicPanel.h"
#include "game/gameplay/GameController.h"
#include "game/general/RunFigures.h"
#include "game/general/SceneTable.h"
#include "game/music/Music.h"
#include "game/progression/TrophyManager.h"
#include "game/title/WatchBestRunButton.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/RenderSystem.h"
#ifndef __EMSCRIPTEN__
#include "platform/render/FrameCapture.h"
#endif
#include "app/Replay.h"
#include "app/Services.h"
#include "app/Tour.h"
#include "platform/core/Application.h"
#include "platform/core/Assets.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Stats.h"
#include "platform/core/Time.h"
#include "platform/core/WallClock.h"
#include "platform/device/SdlDevice.h"
#include "platform/device/WebPage.h"
#include "platform/device/WindowPlacement.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/text/Localisation.h"
#include "utility/web/WebRequest.h"

namespace app {

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kHeadlessDefaultFrames = 400;

double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

nlohmann::json Percentiles(std::vector<double> v) {
    if (v.empty()) return {{"p50", 0.0}, {"p99", 0.0}, {"max", 0.0}};
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
        return v[std::min(v.size() - 1,
                          static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
    };
    return {{"p50", at(0.50)}, {"p99", at(0.99)}, {"max", v.back()}};
}

// A fingerprint of the world at the end of a run: every active object's name and placement.
// Two runs from the same seed and input must end with the same one.
std::string StateHash() {
    uint64_t h = 1469598103934665603ULL;  // FNV-1a
    auto mix = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
    };
    for (const auto& go : Engine::Instance().objects()) {
        if (!go || !go->activeInHierarchy()) continue;
        mix(go->name().data(), go->name().size());
        Vector3 p = go->transform()->position();
        int32_t q[3] = {static_cast<int32_t>(std::lround(p.x * 1e4)),
                        static_cast<int32_t>(std::lround(p.y * 1e4)),
                        static_cast<int32_t>(std::lround(p.z * 1e4))};
        mix(q, sizeof q);
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// A play scene started from the command line plays its own song, as when the title's tap loads
// it: the music player's song number is the scene's, so the run's figures and the resume
// position stored at game over name the right song.
void SelectSongOfPlayScene() {
    if (!FindObjectOfType<game::GameController>()) return;
    const int song = game::SongOfBuildIndex(SceneManager::GetActiveScene().buildIndex);
    if (game::Music* music = game::Music::player.get(); music && song) music->que = song;
}

// Every registered scene as "Name (index)", for the message about a scene that is not there.
std::string SceneList() {
    std::string out;
    for (int i = 0, found = 0; i < 1000 && found < SceneManager::sceneCountInBuildSettings(); ++i) {
        const std::string name = SceneManager::NameOf(i);
        if (name.empty()) continue;
        out += (found++ ? ", " : "") + name + " (" + std::to_string(i) + ")";
    }
    return out;
}

bool StartScene(const std::string& scene) {
    // The first scene of the build, or the title while the boot scenes do not exist.
    if (scene.empty()) return SceneManager::LoadSceneNow(0) || SceneManager::LoadSceneNow("Title");
    int index = -1;
    const bool numeric =
        std::all_of(scene.begin(), scene.end(), [](char c) { return c >= '0' && c <= '9'; });
    // A number too large for an index names no scene; it is not an error of its own.
    if (numeric &&
        std::from_chars(scene.data(), scene.data() + scene.size(), index).ec != std::errc())
        index = -1;
    if (numeric ? index >= 0 && SceneManager::LoadSceneNow(index)
                : SceneManager::LoadSceneNow(scene)) {
        SelectSongOfPlayScene();
        return true;
    }
    std::fprintf(stderr, "pulsehop: there is no scene '%s'; the scenes are %s\n", scene.c_str(),
                 SceneList().c_str());
    return false;
}

// Whether a file can be written at `path`, found before the run rather than after it: a run
// may last minutes. Whatever is there is left as it is.
bool CanWrite(const std::string& path, std::string& why) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        close(fd);
        unlink(path.c_str());
        return true;
    }
    if (errno == EEXIST) {
        if (access(path.c_str(), W_OK) == 0 && !std::filesystem::is_directory(path)) return true;
        why = std::filesystem::is_directory(path) ? "it is a folder" : std::strerror(EACCES);
        return false;
    }
    why = std::strerror(errno);
    return false;
}

// A window needs a display; without one SDL would fall back to an invisible one and the game
// would run unseen for ever. SDL_VIDEODRIVER set by hand is taken as knowing better.
bool HaveDisplay() {
#ifdef __EMSCRIPTEN__
    return true;  // the page is the display
#endif
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

// Watching in a window: the player's input goes nowhere; Escape (the back key) or closing the
// window ends it. True when it is to end.
bool WatchBack() {
    SDL_Event e;
    bool back = false;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) back = true;
        if (e.type == SDL_KEYDOWN &&
            (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
            back = true;
    }
    return back;
}

// A recording replays from a fresh start of the game, so it plays in a process of its own; this
// session waits, its window hidden and its sound off, and carries on where it was.
void WatchInOwnProcess(const std::string& recording) {
    SDL_Window* window = static_cast<SDL_Window*>(RenderSystem::window());
    const float volume = AudioListener::volume;
    AudioListener::volume = 0.0f;
    if (window) SDL_HideWindow(window);
    std::string exe = "/proc/self/exe";
    std::string flag = "--watch";
    std::string file = recording;
    char* argv[] = {exe.data(), flag.data(), file.data(), nullptr};
    pid_t child = -1;
    if (posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv, environ) == 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    } else {
        std::fprintf(stderr, "pulsehop: could not start the replay of %s\n", recording.c_str());
    }
    if (window) {
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
    }
    AudioListener::volume = volume;
    // What happened meanwhile (a tap, a key) was the watcher's, not this session's.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    WallClock::RestartFrameTimer();
}

// The settings and the store a run starts from, as a recording keeps them.
RecordingHeader HeaderOf(const Options& o, uint64_t seed) {
    RecordingHeader h;
    h.seed = seed;
    h.fps = o.fps;
    h.scene = o.scene;
    h.lang = Localisation::CurrentLanguage();
    h.width = o.width;
    h.height = o.height;
    if (!o.songPath.empty()) {
        std::error_code ec;
        h.songPath = std::filesystem::absolute(o.songPath, ec).string();
        h.songHash = FileHash(o.songPath);
    }
    h.startUtc = WallClock::startUtc();
    h.store = PlayerPrefs::Entries();
    return h;
}

// Whether the song file a recording names is still the one it was made with; says which
// when it is not.
bool SameSongAsRecorded(const std::string& path, const std::string& hash) {
    if (FileHash(path) == hash) return true;
    std::fprintf(stderr, "pulsehop: the song %s is %s the one the run was recorded with\n",
                 path.c_str(), std::filesystem::exists(path) ? "not" : "missing, not");
    return false;
}

// Takes the recording's settings in place of the command line's; false (with a line said)
// when the run cannot be repeated here.
bool ApplyRecording(const RecordingHeader& h, Options& o, bool window) {
    o.headless = !window;
    o.seed = h.seed;
    o.fps = h.fps;
    o.scene = h.scene;
    o.lang = h.lang;
    o.width = h.width;
    o.height = h.height;
    o.songPath = h.songPath;
    return h.songPath.empty() || SameSongAsRecorded(h.songPath, h.songHash);
}

// The songs of the player's own a recording chose from the title's list must still be there,
// the same files.
bool ChoicesPlayable(const ReplayPlayer& replay) {
    for (const ReplayPlayer::Choice& c : replay.choices())
        if (!SameSongAsRecorded(c.path, c.hash)) return false;
    return true;
}

// One run of the executable, from the command line to its exit code. Each step that can refuse
// to go on returns the exit code to stop with (0 to go on), having put back what it started.
class Session {
  public:
    explicit Session(const Options& options) : o(options) {}

    int Run(const std::string& exePath) {
        if (const int refused = RefuseWhatCannotRun(exePath)) return refused;
        if (const int refused = ReadRecording()) return refused;
        StartClocks();
        OpenStore();
        if (const int refused = ChooseLanguage()) return refused;
        if (const int refused = OpenWindow()) return refused;
        if (const int refused = StartRecording()) return refused;
        if (const int refused = StartGame()) return refused;
        PlayFrames();
        const bool finished = StopGame();
        WriteStats();
        ShutDown();
        return finished ? 0 : 1;
    }

  private:
    // Before anything starts: a window needs a display, the output files must be writable, and
    // the game's data must be there.
    int RefuseWhatCannotRun(const std::string& exePath) {
        if (!o.headless && o.replayPath.empty() && !HaveDisplay()) {
            std::fprintf(stderr,
                         "pulsehop: no display to open a window on (DISPLAY and WAYLAND_DISPLAY "
                         "are not set); "
                         "use --headless to run without one\n");
            return 1;
        }
        for (const auto& [path, what] :
             {std::pair{&o.screenshotPath, "screenshot"}, std::pair{&o.statsPath, "stats"},
              std::pair{&o.audioOutPath, "sound"}}) {
            std::string why;
            if (!path->empty() && !CanWrite(*path, why)) {
                std::fprintf(stderr, "pulsehop: cannot write the %s file %s (%s)\n", what,
                             path->c_str(), why.c_str());
                return 2;
            }
        }
        if (!o.captureDir.empty()) {
#ifdef __EMSCRIPTEN__
            std::fprintf(stderr, "pulsehop: --capture is not available in the browser\n");
            return 2;
#else
            std::string why;
            if (!FrameCapture::PrepareFolder(o.captureDir, why)) {
                std::fprintf(stderr, "pulsehop: cannot write frames into %s (%s)\n",
                             o.captureDir.c_str(), why.c_str());
                return 2;
            }
#endif
        }
        // An installed game without its data folder would open an empty window: say where it
        // looked, in one line, and stop.
        if (const Assets::Search found = Assets::InitFromExecutable(exePath); found.root.empty()) {
            std::string where;
            for (const std::string& dir : found.tried) where += (where.empty() ? "" : ", ") + dir;
            std::fprintf(stderr,
                         "pulsehop: the game's data is in none of these folders: %s (set %s to the "
                         "folder)\n",
                         where.c_str(), Assets::kDirEnv);
            return 1;
        }
        return 0;
    }

    // --replay and --watch: the recording's settings take the command line's place.
    int ReadRecording() {
        // --watch is a replay in a window, with the player's input off.
        watching = !o.watchPath.empty();
        replaying = !o.replayPath.empty() || watching;
        if (replaying) {
            std::string error;
            if (!replay.Load(watching ? o.watchPath : o.replayPath, error)) {
                std::fprintf(stderr, "pulsehop: %s\n", error.c_str());
                return 2;
            }
            if (!ApplyRecording(replay.header(), o, watching && !o.headless) ||
                !ChoicesPlayable(replay))
                return 2;
            if (o.frames < 0 && replay.frames() > 0) o.frames = static_cast<int>(replay.frames());
        }
        // After the recording is read: a replay runs headless too.
        if (o.headless) Debug::SetMinimumLevel(LogLevel::Warning);
        return 0;
    }

    // The random source, the wall clock and the network, repeatable wherever the run must be.
    void StartClocks() {
        seed = o.seed ? *o.seed : (o.headless ? 1 : static_cast<uint64_t>(std::time(nullptr)));
        Random::InitState(seed);

        // Headless the wall clock and the network are virtual, so a seeded run repeats however
        // loaded the machine is; a replay takes the recorded start and readings.
        if (replaying) {
            WallClock::UseVirtual(replay.header().startUtc, 1.0 / o.fps);
            WallClock::SetScript(&replay);
        } else if (o.headless) {
            WallClock::UseVirtual(WallClock::kVirtualStart, 1.0 / o.fps);
        } else {
            WallClock::UseReal();
        }
        // Headless, a song of the player's own arrives on a fixed frame as the game's clips do.
        QuokilGames::WebRequest::SetRepeatableArrival(o.headless);
    }

    // The saved progress (or, for a replay, a scratch copy of the recorded one) and the
    // player's own songs.
    void OpenStore() {
        // Counts and best scores never read as negative, whatever the file holds.
        std::vector<std::string> neverNegative{"Score"};
        for (int i = 0; i < game::TrophyManager::kDataCount; ++i)
            neverNegative.push_back(
                game::TrophyManager::KeyName(static_cast<game::TrophyManager::DataType>(i)));
        PlayerPrefs::KeepNonNegative(neverNegative);
        if (replaying) {
            // A scratch store holding what the recorded run started from: the player's own
            // progress is neither read nor written, and nothing goes to the data folder.
            PlayerPrefs::OpenInMemory();
            for (const PlayerPrefs::Entry& e : replay.header().store) {
                if (auto* i = std::get_if<int>(&e.value))
                    PlayerPrefs::SetInt(e.key, *i);
                else if (auto* f = std::get_if<float>(&e.value))
                    PlayerPrefs::SetFloat(e.key, *f);
                else
                    PlayerPrefs::SetString(e.key, std::get<std::string>(e.value));
            }
            Application::persistentDataPath.clear();
        } else {
            PlayerPrefs::Open(o.dataDir);
            Application::persistentDataPath =
                o.dataDir.empty() ? PlayerPrefs::DefaultFolder() : o.dataDir;
        }

        // The player's own songs: folders to list, and --song's file chosen before the first scene.
        song.Prepare(o);
        game::CustomSongs::scriptedChoices = replaying;
    }

    int ChooseLanguage() {
        if (!o.lang.empty() && !Localisation::HasLanguage(o.lang)) {
            std::string known;
            for (const std::string& l : Localisation::Languages())
                known += (known.empty() ? "" : ", ") + l;
            std::fprintf(stderr, "pulsehop: no texts in the language '%s' (there are %s)\n",
                         o.lang.c_str(), known.empty() ? "none" : known.c_str());
            PlayerPrefs::Close();
            return 2;
        }
        if (!o.lang.empty()) Localisation::SetLanguage(o.lang);
        return 0;
    }

    int OpenWindow() {
        windowed = !o.headless;
        if (windowed && !device.Init(true)) return 1;
        // The window opens as the player last left it (unless the command line says otherwise),
        // and its size, place and mode are kept as they change.
        keepWindow = windowed && !replaying;
        if (keepWindow) {
            WindowPlacement stored;
            stored.width = PlayerPrefs::GetInt(kWindowWidth, 0);
            stored.height = PlayerPrefs::GetInt(kWindowHeight, 0);
            if (PlayerPrefs::HasKey(kWindowX) && PlayerPrefs::HasKey(kWindowY))
                stored.x = PlayerPrefs::GetInt(kWindowX, 0),
                stored.y = PlayerPrefs::GetInt(kWindowY, 0);
            stored.fullScreen = PlayerPrefs::GetInt(kWindowFullScreen, 0) == 1;
            const WindowPlacement placed =
                PlaceWindow(stored, o.width, o.height, device.Displays());
            if (!o.sizeGiven) {
                o.width = placed.width, o.height = placed.height;
                o.windowX = placed.x, o.windowY = placed.y;
            }
            o.fullscreen = o.fullscreen || placed.fullScreen;
            device.onWindowChanged = [this] {
                const std::optional<WindowPlacement> p = device.CurrentPlacement();
                if (!p) return;
                if (p->width > 0 && p->height > 0) {
                    PlayerPrefs::SetInt(kWindowWidth, p->width);
                    PlayerPrefs::SetInt(kWindowHeight, p->height);
                }
                if (p->x && p->y)
                    PlayerPrefs::SetInt(kWindowX, *p->x), PlayerPrefs::SetInt(kWindowY, *p->y);
                PlayerPrefs::SetInt(kWindowFullScreen, p->fullScreen ? 1 : 0);
            };
        }
        return 0;
    }

    // Every session is recorded in memory, so that a song's best run can be kept to watch;
    // --record writes the same to a file as the run goes.
    int StartRecording() {
        bestRuns.emplace(replaying ? std::string() : Application::persistentDataPath);
        const RecordingHeader header = HeaderOf(o, seed);
        if (!o.recordPath.empty()) {
            std::string error;
            if (!recorder.Open(o.recordPath, header, error)) {
                std::fprintf(stderr, "pulsehop: %s\n", error.c_str());
                PlayerPrefs::Close();
                return 2;
            }
        }
        if (!replaying) recorder.OpenInMemory(header);
        if (recorder.isOpen()) {
            Input::SetFrameObserver([this](const std::vector<InputEvent>& events) {
                recorder.Record(Engine::Instance().frame(), events);
            });
            WallClock::SetObserver(&recorder);
        }
        return 0;
    }

    // The engine's services, the game's scenes and the systems around them, up to the first
    // scene.
    int StartGame() {
        Screen::width = o.width;
        Screen::height = o.height;

        if (!StartServices(o, services)) return 1;
#ifdef __EMSCRIPTEN__
        // The sound card is open (suspended until a gesture): the page may ask for the first tap.
        web::ShowTapToStart(Localisation::Get("Tap to start"),
                            Localisation::Get("Progress will not be kept"));
#endif
        // Art and glyphs start loading on workers while the first scene is made and drawn (not
        // while the renderer starts: the driver's loading and the workers' reads would slow each
        // other down).
        if (!o.noRender) content::BeginLoading();

        content::RegisterAll();
        game::ReportRunFigures();
        if (o.autoplay) {
            bot = game::Autoplay::Create();
            Engine::Instance().AddSystem(bot.get());
        }
        const char* tourScript = std::getenv("PULSEHOP_TOUR");
        if (tourScript && *tourScript) {
            std::string error;
            if (!tour.Parse(tourScript, error)) {
                std::fprintf(stderr, "pulsehop: %s\n", error.c_str());
                StopServices(services);
                return 2;
            }
            tour.SetBot(bot.get());
            Engine::Instance().AddSystem(&tour);
        }
        Engine::Instance().AddSystem(&song);
        // A song chosen from the list is kept in the recording, so its best run plays back.
        if (recorder.isOpen())
            game::CustomSongs::onChosen = [this](const game::CustomSongs::Active& a) {
                recorder.RecordChoice(Engine::Instance().frame(), a.entry.hash, a.entry.path);
            };
        device.onFileDropped = [](const std::string& path) {
            game::CustomSongs::AddFile(path);
            if (game::MyMusicPanel* list = game::MyMusicPanel::Instance) list->Open();
        };
        if (!StartScene(o.scene)) {
            StopServices(services);
            return 2;
        }

#ifndef __EMSCRIPTEN__
        if (!o.captureDir.empty()) {
            capture = std::make_unique<FrameCapture>(o.captureDir, o.captureEvery);
            Engine::Instance().AddSystem(capture.get());
        }
#endif
        return 0;
    }

    void PlayFrames() {
        frameLimit = o.frames >= 0 ? o.frames : (o.headless ? kHeadlessDefaultFrames : -1);
        simMs.reserve(frameLimit > 0 ? static_cast<size_t>(std::min(frameLimit, 1 << 20)) : 4096);
        WallClock::RestartFrameTimer();
        // A best run is watched from its own first frame: what led up to it runs undrawn and
        // unheard.
        watchFrom = watching && replay.best() ? replay.best()->fromFrame : 0;
        listenerVolume = AudioListener::volume;
        // One frame a call, false when the run is over. In the browser the page's animation
        // frames call it; elsewhere a plain loop does.
        web::RunFrames([this] { return Frame(); });
        if (watching) {
            RenderSystem::SetDrawingPaused(false);
            AudioListener::volume = listenerVolume;
        }
        WallClock::SetObserver(nullptr);
        WallClock::SetScript(nullptr);
    }

    bool Frame() {
        Engine& engine = Engine::Instance();
        if (Application::quitRequested() || (frameLimit >= 0 && frames >= frameLimit)) return false;
        [[maybe_unused]] const auto frameStart = Clock::now();  // (the browser paces by its frames)
        const bool fastForward = engine.frame() + 1 < watchFrom;
        if (watching) {
            RenderSystem::SetDrawingPaused(fastForward);
            AudioListener::volume = fastForward ? 0.0f : listenerVolume;
        }
        if (windowed && watching) {
            if (WatchBack()) return false;
        } else if (windowed) {
            device.PumpEvents();
        }
        if (replaying) FeedRecording(engine.frame() + 1);
        const double dt = WallClock::FrameTime(engine.frame() + 1);
        if (windowed) recorder.RecordFrameTime(engine.frame() + 1, dt);
        auto t0 = Clock::now();
        engine.Step(dt);
        simMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // Effects and voices decode on helpers from here on, behind the loading screen, rather
        // than beside the first frame, which waits for nothing it does not draw.
        if (++frames == 1) content::Library::PrefetchSounds();
        if (game::CustomSongs::clipArrivals > songArrivalsRecorded && song.arrivedFrame()) {
            recorder.RecordSongArrival(*song.arrivedFrame());
            songArrivalsRecorded = game::CustomSongs::clipArrivals;
        }
        bestRuns->AfterFrame(recorder, engine.frame());
        UseSoundDeviceOnceOpen(services);
#ifdef __EMSCRIPTEN__
        // In the browser saved progress goes to the browser's storage as soon as it is written.
        web::SyncSavedProgress(Application::persistentDataPath);
#else
        if (windowed) PaceWindowedFrame(frameStart, dt, fastForward);
#endif
        return true;
    }

    // What the recording holds for the coming frame: its input, its choices of the player's own
    // songs, and the frames their clips came on.
    void FeedRecording(int64_t frame) {
        replay.Feed(frame);
        for (const ReplayPlayer::Choice& c : replay.choices()) {
            if (c.frame != frame) continue;
            const game::CustomSongEntry entry = game::CustomSongs::DescribeFile(c.path);
            game::CustomSongLook look;
            std::string error;
            if (game::CustomSongs::MeasureNow(entry, look, error))
                game::MyMusicPanel::Choose(entry, look);
        }
        const auto& arrivals = replay.songArrivals();
        const auto k = static_cast<size_t>(game::CustomSongs::clipArrivals);
        song.HoldUntil(k < arrivals.size() ? std::optional<int64_t>(arrivals[k]) : std::nullopt);
    }

#ifndef __EMSCRIPTEN__
    // In a window the loop paces itself, and a best run the player asked to watch plays in a
    // process of its own meanwhile.
    void PaceWindowedFrame(Clock::time_point frameStart, double dt, bool fastForward) {
        if (watching) {
            // A recording plays at the pace it was made.
            if (!fastForward)
                std::this_thread::sleep_until(
                    frameStart +
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt)));
            return;
        }
        // Without vertical sync the loop paces itself to the requested frame rate.
        int target = Application::targetFrameRate > 0 ? Application::targetFrameRate : 60;
        std::this_thread::sleep_until(frameStart +
                                      std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(1.0 / target)));
        if (!game::WatchBestRunButton::requestedPath.empty()) {
            WatchInOwnProcess(
                std::exchange(game::WatchBestRunButton::requestedPath, std::string()));
        } else if (game::WatchBestRunButton::requested) {
            const int songToWatch = std::exchange(game::WatchBestRunButton::requested, 0);
            WatchInOwnProcess(
                game::WatchBestRunButton::PathFor(Application::persistentDataPath, songToWatch));
        }
    }
#endif

    // Ends what ran beside the frames; false when what the run had to write (the screenshot,
    // the captured frames) could not be written.
    bool StopGame() {
        bool captured = true;
#ifndef __EMSCRIPTEN__
        if (capture) {
            Engine::Instance().RemoveSystem(capture.get());
            captured = capture->Finish();
            if (!captured)
                std::fprintf(stderr,
                             "pulsehop: %lld of the run's frames could not be written into %s\n",
                             static_cast<long long>(capture->failed()), o.captureDir.c_str());
            capture.reset();
        }
#endif
        const bool finished = FinishServices(o, services) && captured;
        if (bot) Engine::Instance().RemoveSystem(bot.get());
        Engine::Instance().RemoveSystem(&tour);
        if (const std::string pending = tour.Pending(); !pending.empty())
            std::fprintf(stderr, "pulsehop: the tour's step '%s' was not reached\n",
                         pending.c_str());
        Engine::Instance().RemoveSystem(&song);
        Input::SetFrameObserver({});
        recorder.Close(frames);
        return finished;
    }

    // --stats: every field comes from a provider of platform::Stats; the run's own are these.
    void WriteStats() {
        if (o.statsPath.empty()) return;
        const std::pair<const char*, Stats::Provider> own[] = {
            {"frames", [this] { return nlohmann::json(frames); }},
            {"seed", [this] { return nlohmann::json(seed); }},
            {"language", [] { return nlohmann::json(Localisation::CurrentLanguage()); }},
            {"scenes", [] { return nlohmann::json(SceneManager::history()); }},
            {"sim_ms_per_frame", [this] { return Percentiles(simMs); }},
            {"peak_rss_mb", [] { return nlohmann::json(PeakRssMb()); }},
            {"audio_underruns", [] { return nlohmann::json(AudioSystem::underruns()); }},
            {"audio_latency_ms", [] { return nlohmann::json(AudioSystem::latencyMs()); }},
            {"state_hash", [] { return nlohmann::json(StateHash()); }},
        };
        for (const auto& [field, provider] : own) Stats::SetProvider(field, provider);
        std::ofstream out(o.statsPath);
        out << Stats::Collect().dump(2) << "\n";
        if (!out) std::fprintf(stderr, "pulsehop: could not write %s\n", o.statsPath.c_str());
        for (const auto& [field, provider] : own) Stats::RemoveProvider(field);
    }

    void ShutDown() {
        if (keepWindow) device.NoteWindow();
        Engine::Instance().Reset();
        game::CustomSongs::Reset();
        StopServices(services);
        PlayerPrefs::Close();
        device.Shutdown();
    }

    Options o;
    ReplayPlayer replay;
    bool watching = false;
    bool replaying = false;
    uint64_t seed = 0;
    CustomSong song;
    SdlDevice device;
    bool windowed = false;
    bool keepWindow = false;
    ReplayRecorder recorder;
    std::optional<BestRuns> bestRuns;
    Services services;
    std::unique_ptr<game::Autoplay> bot;
    Tour tour;
#ifndef __EMSCRIPTEN__
    std::unique_ptr<FrameCapture> capture;
#endif
    int frameLimit = -1;
    std::vector<double> simMs;
    int frames = 0;
    int songArrivalsRecorded = 0;
    int64_t watchFrom = 0;
    float listenerVolume = 1.0f;
};

}  // namespace

int Run(const Options& options, const std::string& exePath) {
    return Session(options).Run(exePath);
}

}  // namespace app
