#pragma once
// The game's static gateway to the maker's native phone layer: toasts, alert and date-picker
// dialogs, runtime permissions, vibration, the rate-us dialog and the system share sheet.
// Every operation is one static method call on the native class VKAndroidController, with the
// method names and argument order that native class expects. The native class itself sits
// behind NativeClass: an Android build would forward CallStatic through JNI; the desktop and
// test builds use DesktopNativeClass (see there for what each call does on a desktop).
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace QuokilAPIs {

// Member names are Android's permission names: the bridge sends "android.permission." + name.
enum class AndroidPermission {
    ACCESS_COARSE_LOCATION = 0,
    ACCESS_FINE_LOCATION = 1,
    ADD_VOICEMAIL = 2,
    BODY_SENSORS = 3,
    CALL_PHONE = 4,
    CAMERA = 5,
    GET_ACCOUNTS = 6,
    PROCESS_OUTGOING_CALLS = 7,
    READ_CALENDAR = 8,
    READ_CALL_LOG = 9,
    READ_CONTACTS = 10,
    READ_EXTERNAL_STORAGE = 11,
    READ_PHONE_STATE = 12,
    READ_SMS = 13,
    RECEIVE_MMS = 14,
    RECEIVE_SMS = 15,
    RECEIVE_WAP_PUSH = 16,
    RECORD_AUDIO = 17,
    SEND_SMS = 18,
    USE_SIP = 19,
    WRITE_CALENDAR = 20,
    WRITE_CALL_LOG = 21,
    WRITE_CONTACTS = 22,
    WRITE_EXTERNAL_STORAGE = 23,
};
// "CAMERA" for CAMERA; empty for a value outside the enumeration.
const char* AndroidPermissionName(AndroidPermission permission);

enum class AndroidPermissionState {
    PERMISSION_GRANTED = 0,
    PERMISSION_DENIED = 1,
    PERMISSION_DENIED_NEVER_ASK = 2,
};

// Sent to the native side as its integer value.
enum class ShareType { Image = 0, GIF = 1, Viedo = 2 };

// Proxy of the native interface "com.Vekotra.AndroidNative.VKDialogCallback": the native side
// calls onPositiveButtonClick / onNegativeButtonClick; a callback that was not given does
// nothing.
class VKDialogCallback {
  public:
    static constexpr const char* kInterfaceName = "com.Vekotra.AndroidNative.VKDialogCallback";

    VKDialogCallback(std::function<void()> OnPositive, std::function<void()> OnNegative)
        : _OnPositive(std::move(OnPositive)), _OnNegative(std::move(OnNegative)) {}

    void onPositiveButtonClick() {
        if (_OnPositive) _OnPositive();
    }
    void onNegativeButtonClick() {
        if (_OnNegative) _OnNegative();
    }

    std::function<void()> _OnPositive;
    std::function<void()> _OnNegative;
};

// Proxy of "com.Vekotra.AndroidNative.VKDatePickerCallback": the date text is passed on
// exactly as the native side sent it.
class VKDatePickerCallback {
  public:
    static constexpr const char* kInterfaceName = "com.Vekotra.AndroidNative.VKDatePickerCallback";

    explicit VKDatePickerCallback(std::function<void(const std::string&)> OnResult)
        : _OnResult(std::move(OnResult)) {}

    void onResultClick(const std::string& date) {
        if (_OnResult) _OnResult(date);
    }

    std::function<void(const std::string&)> _OnResult;
};

// One argument of a native static call, and what a call hands back.
using NativeArg = std::variant<std::string, int, std::shared_ptr<VKDialogCallback>,
                               std::shared_ptr<VKDatePickerCallback>>;
using NativeResult = std::variant<std::monostate, int, bool>;

// The native class VKAndroidController: static methods called by name with positional
// arguments. Its answers are an int (permission state), a bool (checks) or nothing.
class NativeClass {
  public:
    virtual ~NativeClass() = default;
    virtual NativeResult CallStatic(const std::string& method,
                                    const std::vector<NativeArg>& args) = 0;
};

// What a share hands back: ok, or the reason nothing was sent.
struct BridgeResult {
    bool ok = true;
    std::string error;
    explicit operator bool() const { return ok; }
};

class VK_APIController {
  public:
    static constexpr const char* kNativeClassName = "com.Vekotra.AndroidNative.VKAndroidController";
    static constexpr const char* kPermissionPrefix = "android.permission.";
    static constexpr const char* PP_PERMISSION_REQUEST_TIME = "PP_PERMISSION_REQUEST_TIME";

    // When false, every vibration does nothing.
    static inline bool isVibrationEnable = true;
    // The app's own package identifier, handed to the share sheet as the file provider's
    // authority.
    static inline std::string authority = "com.QuokilGames.Pulsehop";

    // How many permission requests the game has made (stored at once).
    static int PERMISSION_REQUEST_TIME();
    static void SetPERMISSION_REQUEST_TIME(int value);

    static void ShowToastMessage(const std::string& msg);

    static void RequestPermission(AndroidPermission permission);
    // PERMISSION_DENIED without asking the native side while the game never asked.
    static AndroidPermissionState CheckPermissionState(AndroidPermission permission);
    static bool CheckPermission(AndroidPermission permission);
    static bool CheckPermissionNeedShowDialog(AndroidPermission permission);

    static void Vibration(int milleSecond);
    static void VibrationAsLight() { Vibration(20); }
    static void VibrationAsMedium() { Vibration(40); }
    static void VibrationAsHeavy() { Vibration(200); }
    static void VibrationAsSoft() { Vibration(200); }
    static void VibrationAsRigid() { Vibration(200); }
    // False on a platform that is not a phone, without asking the native side.
    static bool HasVibrator();

    static void ShowRateUsDialog();
    static void ShowAlertDialog(const std::string& title, const std::string& msg,
                                const std::string& positiveBtnText,
                                std::shared_ptr<VKDialogCallback> callback);
    static void ShowAlertDialog(const std::string& title, const std::string& msg,
                                const std::string& positiveBtnText,
                                const std::string& negativeBtnText,
                                std::shared_ptr<VKDialogCallback> callback);
    // The native picker takes only the callback: the two texts are not passed on.
    static void ShowDatePickerWithCallback(const std::string& okText, const std::string& cancelText,
                                           std::shared_ptr<VKDatePickerCallback> callback);

    // Fails with "File not found at <path>" when a media path is given and no file is there,
    // and with "Parameter 'authority' is null or empty!" without an authority; nothing is sent
    // then (the failure is also logged as an error).
    static BridgeResult Share(const std::string& mediaPath, const std::string& subject,
                              const std::string& message, ShareType shareType);
    static BridgeResult Share(const std::string& subject, const std::string& message);

    // The native class handle, created on first use by the installed factory (a
    // DesktopNativeClass unless told otherwise).
    static NativeClass& nativeClass();
    static bool hasNativeClass() { return native_ != nullptr; }
    // Installs how the handle is made; the current handle is dropped and the next use makes
    // a new one.
    static void SetNativeClassFactory(std::function<std::unique_ptr<NativeClass>()> factory);
    // Tests: no handle, the default factory, vibration on, the default authority.
    static void ResetState();

  private:
    static std::string PermissionText(AndroidPermission permission);
    static inline std::unique_ptr<NativeClass> native_;
    static inline std::function<std::unique_ptr<NativeClass>()> factory_;
};

}  // namespace QuokilAPIs
