// The bridge's calls as the native class receives them: method names, arguments in order, the
// checks made before anything is sent, and the desktop stand-in's answers.
#include <filesystem>
#include <fstream>

#include "native_bridge/DesktopNativeClass.h"
#include "native_bridge/VK_APIController.h"
#include "platform/core/Application.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace QuokilAPIs;
using platform::LogLevel;

// These tests call the bridge's static functions and read back what arrived on the other side. The
// desktop native class records each call with its method name and arguments, and its public fields
// and presenters decide the answers, so a test sets those first, calls the bridge, then looks at
// the last record. A call the bridge refuses by itself leaves no record, and several tests rely on
// that. Bridge state, presenters and stored preferences are static, so SetUp and TearDown both
// clear them.
class BridgeTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::PlayerPrefs::OpenInMemory();
        VK_APIController::ResetState();
        // The presenter is static but holds this fixture's pointer, so TearDown has to remove it
        // before the fixture is gone.
        DesktopNativeClass::toastPresenter = [this](const std::string& m) { toasts.push_back(m); };
        DesktopNativeClass::dialogPresenter = nullptr;
    }
    void TearDown() override {
        DesktopNativeClass::toastPresenter = nullptr;
        DesktopNativeClass::dialogPresenter = nullptr;
        VK_APIController::ResetState();
        platform::PlayerPrefs::Close();
        EngineTest::TearDown();
    }
    DesktopNativeClass& native() { return *DesktopNativeClass::Current(); }
    // Needs at least one recorded call, since back() on an empty list is undefined. The tests
    // check the count or make a call first.
    const DesktopNativeClass::Call& last() { return native().calls().back(); }
    static std::string S(const NativeArg& a) { return std::get<std::string>(a); }
    static int I(const NativeArg& a) { return std::get<int>(a); }

    std::vector<std::string> toasts;
};

TEST_F(BridgeTest, PermissionStateIsDeniedWithoutAskingUntilTheGameHasRequested) {
    // An answer different from plain denied, so that the result tells whether the native side was
    // asked or the bridge answered alone.
    native().permissionState = AndroidPermissionState::PERMISSION_DENIED_NEVER_ASK;
    EXPECT_EQ(VK_APIController::CheckPermissionState(AndroidPermission::CAMERA),
              AndroidPermissionState::PERMISSION_DENIED);
    EXPECT_TRUE(native().calls().empty());

    VK_APIController::RequestPermission(AndroidPermission::CAMERA);
    // The request is counted in the stored preferences, and that count is what opens the way: at 0
    // the state is denied without a call, from 1 on the native side decides.
    EXPECT_EQ(platform::PlayerPrefs::GetInt("PP_PERMISSION_REQUEST_TIME"), 1);
    ASSERT_EQ(native().calls().size(), 1u);
    EXPECT_EQ(last().method, "VK_RequestPermission");
    ASSERT_EQ(last().args.size(), 1u);
    EXPECT_EQ(S(last().args[0]), "android.permission.CAMERA");

    EXPECT_EQ(VK_APIController::CheckPermissionState(AndroidPermission::CAMERA),
              AndroidPermissionState::PERMISSION_DENIED_NEVER_ASK);
    EXPECT_EQ(last().method, "VK_PermissionState");

    VK_APIController::RequestPermission(AndroidPermission::WRITE_EXTERNAL_STORAGE);
    // One counter serves all permissions: a first request for another permission takes it from 1
    // to 2.
    EXPECT_EQ(VK_APIController::PERMISSION_REQUEST_TIME(), 2);
    EXPECT_EQ(S(last().args[0]), "android.permission.WRITE_EXTERNAL_STORAGE");
}

TEST_F(BridgeTest, PermissionChecksAlwaysAskTheNativeSide) {
    // The two answers are opposite, so a check wired to the wrong method would return the wrong
    // value. No permission has been requested here, and the calls still go out.
    native().hasPermission = false;
    native().needShowDialog = true;
    EXPECT_FALSE(VK_APIController::CheckPermission(AndroidPermission::RECORD_AUDIO));
    EXPECT_EQ(last().method, "VK_HasPermission");
    EXPECT_EQ(S(last().args[0]), "android.permission.RECORD_AUDIO");
    EXPECT_TRUE(
        VK_APIController::CheckPermissionNeedShowDialog(AndroidPermission::ACCESS_COARSE_LOCATION));
    EXPECT_EQ(last().method, "VK_PermissionNeedShowDialog");
    EXPECT_EQ(S(last().args[0]), "android.permission.ACCESS_COARSE_LOCATION");
}

// A native class of another kind answering a state the bridge does not know.
class OddNative : public NativeClass {
  public:
    // Answers 7 to every method, whatever its arguments.
    NativeResult CallStatic(const std::string&, const std::vector<NativeArg>&) override {
        return 7;
    }
};

TEST_F(BridgeTest, AnUnknownNativePermissionStateReadsAsDenied) {
    VK_APIController::SetNativeClassFactory([] { return std::make_unique<OddNative>(); });
    // Gets past the check for an earlier request. At a count of 0 the answer would be denied as
    // well, but without reaching the odd native class; the warning counted below proves that it
    // was reached.
    VK_APIController::SetPERMISSION_REQUEST_TIME(1);
    EXPECT_EQ(VK_APIController::CheckPermissionState(AndroidPermission::CAMERA),
              AndroidPermissionState::PERMISSION_DENIED);
    EXPECT_EQ(CountLogs(LogLevel::Warning, "no known state"), 1);
}

TEST_F(BridgeTest, VibrationPresetsSendTheirLengthsOnlyWhileEnabled) {
    // The presets are plain function pointers paired with their length in milliseconds. Heavy,
    // soft and rigid all send 200.
    const std::vector<std::pair<void (*)(), int>> presets = {
        {VK_APIController::VibrationAsLight, 20},
        {VK_APIController::VibrationAsMedium, 40},
        {VK_APIController::VibrationAsHeavy, 200},
        {VK_APIController::VibrationAsSoft, 200},
        {VK_APIController::VibrationAsRigid, 200}};
    for (auto [preset, ms] : presets) {
        preset();
        EXPECT_EQ(last().method, "VK_Vibration");
        EXPECT_EQ(I(last().args[0]), ms);
    }
    VK_APIController::isVibrationEnable = false;
    const size_t before = native().calls().size();
    VK_APIController::VibrationAsHeavy();
    // The switch also stops a direct call with a length of its own, not only the presets; the
    // number of records must stay the same for both.
    VK_APIController::Vibration(500);
    EXPECT_EQ(native().calls().size(), before);
}

TEST_F(BridgeTest, HasVibratorAsksOnlyOnAPhone) {
    EXPECT_FALSE(VK_APIController::HasVibrator());
    EXPECT_TRUE(native().calls().empty());
    platform::Application::platform = platform::RuntimePlatform::Android;
    // The result is ignored, as only the question matters here: on the desktop the bridge says no
    // by itself, on Android it asks once.
    VK_APIController::HasVibrator();
    EXPECT_EQ(native().CountCalls("VK_HasVibration"), 1);
    // The platform is a global that this fixture's own TearDown does not put back.
    platform::Application::platform = platform::RuntimePlatform::LinuxPlayer;
}

TEST_F(BridgeTest, ToastAndRateUsReachTheirMethods) {
    VK_APIController::ShowToastMessage("Press again to exit");
    EXPECT_EQ(last().method, "VK_ShowToastMessage");
    EXPECT_EQ(S(last().args[0]), "Press again to exit");
    // A toast takes two ways: it is recorded as a call and handed to the presenter.
    EXPECT_EQ(toasts, std::vector<std::string>{"Press again to exit"});
    VK_APIController::ShowRateUsDialog();
    EXPECT_EQ(last().method, "VK_ShowRateUsDialog");
    EXPECT_TRUE(last().args.empty());
}

TEST_F(BridgeTest, DialogsSendTheirTextsAndProxyAndAnswerThroughIt) {
    int positive = 0, negative = 0;
    // The counters are captured by reference, so both lambdas must only be called while this test
    // is running.
    auto callback = std::make_shared<VKDialogCallback>([&] { ++positive; }, [&] { ++negative; });

    // No window: logged and answered with the positive button.
    VK_APIController::ShowAlertDialog("Quit", "Leave the game?", "Yes", "No", callback);
    EXPECT_EQ(last().method, "VK_AlertDialogWithCallback");
    ASSERT_EQ(last().args.size(), 5u);
    EXPECT_EQ(S(last().args[0]), "Quit");
    EXPECT_EQ(S(last().args[1]), "Leave the game?");
    EXPECT_EQ(S(last().args[2]), "Yes");
    EXPECT_EQ(S(last().args[3]), "No");
    // Compares pointers: the proxy that arrives is the caller's own object and not a copy, so an
    // answer given through it reaches these lambdas.
    EXPECT_EQ(std::get<std::shared_ptr<VKDialogCallback>>(last().args[4]), callback);
    EXPECT_EQ(positive, 1);
    EXPECT_EQ(CountLogs(LogLevel::Info, "answered \"Yes\""), 1);

    // A presenter picking the second button, then one dismissing the box.
    DesktopNativeClass::dialogPresenter = [](const DialogRequest& r) {
        // The number returned is the index of the button, with 0 the positive and 1 the negative
        // one, and -1 means the box was dismissed. The two-button dialog is therefore answered
        // "No" and the one-button dialog is closed unanswered.
        return r.buttons.size() == 2 ? 1 : -1;
    };
    VK_APIController::ShowAlertDialog("Quit", "Leave the game?", "Yes", "No", callback);
    EXPECT_EQ(negative, 1);
    VK_APIController::ShowAlertDialog("Note", "Saved", "OK", callback);
    EXPECT_EQ(last().method, "VK_AlertDialog");
    // Title, message, one button and the proxy: the form with a single button goes to another
    // method and has one argument less.
    EXPECT_EQ(last().args.size(), 4u);
    EXPECT_EQ(positive, 1);
    EXPECT_EQ(negative, 1);

    // No proxy at all, or a proxy without its callbacks: nothing happens.
    DesktopNativeClass::dialogPresenter = nullptr;
    // With no presenter the dialog is answered as positive, so this reaches the point where a
    // proxy would be called and there is none.
    VK_APIController::ShowAlertDialog("Note", "Saved", "OK", nullptr);
    VKDialogCallback empty(nullptr, nullptr);
    empty.onPositiveButtonClick();
    empty.onNegativeButtonClick();
}

TEST_F(BridgeTest, DatePickerSendsOnlyItsProxyWhichPassesTheDateUnchanged) {
    std::string got;
    auto callback = std::make_shared<VKDatePickerCallback>([&](const std::string& d) { got = d; });
    VK_APIController::ShowDatePickerWithCallback("OK", "Cancel", callback);
    EXPECT_EQ(last().method, "VK_DatePickerWithCallback");
    // The two button labels passed to the bridge are not sent on; the proxy is the sole argument.
    ASSERT_EQ(last().args.size(), 1u);
    EXPECT_EQ(std::get<std::shared_ptr<VKDatePickerCallback>>(last().args[0]), callback);
    EXPECT_TRUE(got.empty());  // a desktop has no picker: left unanswered
    // The spaces around the date show that the proxy neither trims nor parses the text.
    callback->onResultClick(" 2026-12-23 ");
    EXPECT_EQ(got, " 2026-12-23 ");
    VKDatePickerCallback(nullptr).onResultClick("x");
}

TEST_F(BridgeTest, ShareChecksThePathAndAuthorityBeforeSending) {
    const auto dir = std::filesystem::path(test_support::ProcessTempDir()) / "bridge";
    std::filesystem::create_directories(dir);
    const auto file = dir / "shot.png";
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before Share looks for it.
    std::ofstream(file) << "png";

    BridgeResult r =
        VK_APIController::Share((dir / "missing.png").string(), "s", "m", ShareType::Image);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, "File not found at " + (dir / "missing.png").string());
    // A folder exists but is not a file, so it gets the same error as a missing path. Neither
    // attempt leaves a record.
    r = VK_APIController::Share(dir.string(), "s", "m", ShareType::Image);
    EXPECT_EQ(r.error, "File not found at " + dir.string());
    EXPECT_TRUE(native().calls().empty());

    r = VK_APIController::Share(file.string(), "My run", "312 points", ShareType::Viedo);
    EXPECT_TRUE(r);
    ASSERT_EQ(last().method, "VK_NativeShare");
    ASSERT_EQ(last().args.size(), 5u);
    EXPECT_EQ(S(last().args[0]), file.string());
    EXPECT_EQ(S(last().args[1]), "My run");
    EXPECT_EQ(S(last().args[2]), "312 points");
    EXPECT_EQ(S(last().args[3]), VK_APIController::authority);
    // The share type travels as its number, here 2 for Viedo; the short form below sends 0.
    EXPECT_EQ(I(last().args[4]), 2);

    // The form without a path skips the file check and sends an empty string in its place, so the
    // order of the five arguments stays the same.
    EXPECT_TRUE(VK_APIController::Share("Pulsehop", "Try it"));
    EXPECT_EQ(S(last().args[0]), "");
    EXPECT_EQ(S(last().args[1]), "Pulsehop");
    EXPECT_EQ(I(last().args[4]), 0);

    // The authority is needed even when no file is shared. The records are counted because earlier
    // shares have already left some.
    VK_APIController::authority.clear();
    const size_t before = native().calls().size();
    r = VK_APIController::Share("Pulsehop", "Try it");
    EXPECT_EQ(r.error, "Parameter 'authority' is null or empty!");
    EXPECT_EQ(native().calls().size(), before);
    std::filesystem::remove_all(dir);
}

TEST_F(BridgeTest, SharedTextsAreLoggedEscapedAndNeverRun) {
    EXPECT_TRUE(VK_APIController::Share("a\nb", "$(rm -rf ~); \x1b[2J"));
    // The newline and the escape character appear in the log as the visible texts \n and \x1b, so
    // the entry stays on one line. The printable characters, including the shell-like part, are
    // logged just as they were given.
    EXPECT_EQ(CountLogs(LogLevel::Info, "subject \"a\\nb\", message \"$(rm -rf ~); \\x1b[2J\""), 1);
}

}  // namespace
