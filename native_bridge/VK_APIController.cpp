/*
 * Turns typed calls into by-name calls on one lazily made native handle, and turns the variant
 * answers back into bools, states or results. Calls that reach the native side go through
 * nativeClass(), which makes the handle on first need, so a factory has to be installed before the
 * first call to serve it. The permission functions also share a request count kept in PlayerPrefs:
 * requesting raises it, and the state check consults it before asking the native side. The handle,
 * factory and settings are static and used here without a lock.
 */
#include "native_bridge/VK_APIController.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "native_bridge/DesktopNativeClass.h"
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/store/PlayerPrefs.h"

namespace QuokilAPIs {

namespace {

// Indexed by the enum's integer value, so the order must match AndroidPermission: CAMERA is 5 and
// finds the sixth entry. A new permission needs its name at the same position and a larger size;
// an entry left out at the end would be a null pointer, which PermissionText must not append.
constexpr std::array<const char*, 24> kPermissionNames = {
    "ACCESS_COARSE_LOCATION",
    "ACCESS_FINE_LOCATION",
    "ADD_VOICEMAIL",
    "BODY_SENSORS",
    "CALL_PHONE",
    "CAMERA",
    "GET_ACCOUNTS",
    "PROCESS_OUTGOING_CALLS",
    "READ_CALENDAR",
    "READ_CALL_LOG",
    "READ_CONTACTS",
    "READ_EXTERNAL_STORAGE",
    "READ_PHONE_STATE",
    "READ_SMS",
    "RECEIVE_MMS",
    "RECEIVE_SMS",
    "RECEIVE_WAP_PUSH",
    "RECORD_AUDIO",
    "SEND_SMS",
    "USE_SIP",
    "WRITE_CALENDAR",
    "WRITE_CALL_LOG",
    "WRITE_CONTACTS",
    "WRITE_EXTERNAL_STORAGE",
};

// A native answer of an unexpected kind reads as "no": a check must never grant by accident.
bool AsBool(const NativeResult& r) {
    // Not for permission states: there 0 means granted, while here an int 0 reads as false.
    if (const bool* b = std::get_if<bool>(&r)) return *b;
    if (const int* i = std::get_if<int>(&r)) return *i != 0;
    return false;
}

}  // namespace

const char* AndroidPermissionName(AndroidPermission permission) {
    // The unsigned cast lets one comparison cover both ends: -1 becomes a huge index and fails the
    // size test too.
    const auto i = static_cast<size_t>(permission);
    return i < kPermissionNames.size() ? kPermissionNames[i] : "";
}

std::string VK_APIController::PermissionText(AndroidPermission permission) {
    return std::string(kPermissionPrefix) + AndroidPermissionName(permission);
}

int VK_APIController::PERMISSION_REQUEST_TIME() {
    return platform::PlayerPrefs::GetInt(PP_PERMISSION_REQUEST_TIME, 0);
}

void VK_APIController::SetPERMISSION_REQUEST_TIME(int value) {
    platform::PlayerPrefs::SetInt(PP_PERMISSION_REQUEST_TIME, value);
}

NativeClass& VK_APIController::nativeClass() {
    if (!native_) {
        native_ = factory_ ? factory_() : nullptr;
        // A factory that could not make its class leaves the desktop stand-in in its place,
        // so a call never lands on nothing.
        if (!native_) native_ = std::make_unique<DesktopNativeClass>();
    }
    return *native_;
}

void VK_APIController::SetNativeClassFactory(
    std::function<std::unique_ptr<NativeClass>()> factory) {
    factory_ = std::move(factory);
    // Destroys the current handle, so a reference obtained earlier from nativeClass() must not be
    // used after this.
    native_.reset();
}

// The request count in PlayerPrefs is left as it is, so a test that depends on it has to set it
// itself. The literals repeat the header's initial values and must change with them.
void VK_APIController::ResetState() {
    native_.reset();
    factory_ = nullptr;
    isVibrationEnable = true;
    authority = "com.QuokilGames.Pulsehop";
}

void VK_APIController::ShowToastMessage(const std::string& msg) {
    nativeClass().CallStatic("VK_ShowToastMessage", {msg});
}

void VK_APIController::RequestPermission(AndroidPermission permission) {
    // Counted before asking, so that a check right after the request already asks the phone.
    SetPERMISSION_REQUEST_TIME(PERMISSION_REQUEST_TIME() + 1);
    nativeClass().CallStatic("VK_RequestPermission", {PermissionText(permission)});
}

AndroidPermissionState VK_APIController::CheckPermissionState(AndroidPermission permission) {
    if (PERMISSION_REQUEST_TIME() <= 0) return AndroidPermissionState::PERMISSION_DENIED;
    const NativeResult r =
        nativeClass().CallStatic("VK_PermissionState", {PermissionText(permission)});
    // Only an int counts as a state; a bool is not converted as AsBool would do. The bounds match
    // the enum's values 0 to 2, which keeps the cast below valid: 2 becomes
    // PERMISSION_DENIED_NEVER_ASK, 3 is logged and read as denied.
    const int* state = std::get_if<int>(&r);
    if (!state || *state < 0 || *state > 2) {
        platform::Debug::LogWarning("VK_PermissionState gave no known state for " +
                                    PermissionText(permission) + "; taken as denied");
        return AndroidPermissionState::PERMISSION_DENIED;
    }
    return static_cast<AndroidPermissionState>(*state);
}

bool VK_APIController::CheckPermission(AndroidPermission permission) {
    return AsBool(nativeClass().CallStatic("VK_HasPermission", {PermissionText(permission)}));
}

bool VK_APIController::CheckPermissionNeedShowDialog(AndroidPermission permission) {
    return AsBool(
        nativeClass().CallStatic("VK_PermissionNeedShowDialog", {PermissionText(permission)}));
}

void VK_APIController::Vibration(int milleSecond) {
    // Tested before nativeClass(), so a muted vibration does not even create the handle.
    if (!isVibrationEnable) return;
    nativeClass().CallStatic("VK_Vibration", {milleSecond});
}

bool VK_APIController::HasVibrator() {
    if (platform::Application::platform != platform::RuntimePlatform::Android) return false;
    return AsBool(nativeClass().CallStatic("VK_HasVibration", {}));
}

void VK_APIController::ShowRateUsDialog() {
    nativeClass().CallStatic("VK_ShowRateUsDialog", {});
}

void VK_APIController::ShowAlertDialog(const std::string& title, const std::string& msg,
                                       const std::string& positiveBtnText,
                                       std::shared_ptr<VKDialogCallback> callback) {
    nativeClass().CallStatic("VK_AlertDialog", {title, msg, positiveBtnText, std::move(callback)});
}

void VK_APIController::ShowAlertDialog(const std::string& title, const std::string& msg,
                                       const std::string& positiveBtnText,
                                       const std::string& negativeBtnText,
                                       std::shared_ptr<VKDialogCallback> callback) {
    nativeClass().CallStatic("VK_AlertDialogWithCallback",
                             {title, msg, positiveBtnText, negativeBtnText, std::move(callback)});
}

void VK_APIController::ShowDatePickerWithCallback(const std::string& okText,
                                                  const std::string& cancelText,
                                                  std::shared_ptr<VKDatePickerCallback> callback) {
    nativeClass().CallStatic("VK_DatePickerWithCallback", {std::move(callback)});
}

BridgeResult VK_APIController::Share(const std::string& mediaPath, const std::string& subject,
                                     const std::string& message, ShareType shareType) {
    if (!mediaPath.empty()) {
        // The error_code form does not throw on a file system error; the path then simply counts
        // as not a file.
        std::error_code ec;
        // A folder is no file to share either.
        if (!std::filesystem::is_regular_file(std::filesystem::path(mediaPath), ec)) {
            BridgeResult failed{false, "File not found at " + mediaPath};
            platform::Debug::LogError(failed.error);
            return failed;
        }
    }
    if (authority.empty()) {
        BridgeResult failed{false, "Parameter 'authority' is null or empty!"};
        platform::Debug::LogError(failed.error);
        return failed;
    }
    // The enum is cast because NativeArg holds no enum type. The native answer is dropped, so the
    // ok result below means the call was made, not that the user shared anything.
    nativeClass().CallStatic("VK_NativeShare",
                             {mediaPath, subject, message, authority, static_cast<int>(shareType)});
    return {};
}

BridgeResult VK_APIController::Share(const std::string& subject, const std::string& message) {
    // The empty path skips the file check, while the authority is still required.
    return Share(std::string(), subject, message, ShareType::Image);
}

}  // namespace QuokilAPIs
