#pragma once
// The native class as a desktop (or a test) has it: there is no phone layer, so each call does
// the nearest sensible thing and every call is recorded, in order, for anyone who wants to see
// what the game asked of the phone.
//   VK_ShowToastMessage      the toast presenter (ToastView, drawn over the UI camera)
//   VK_AlertDialog...        the dialog presenter when one is set; without one the dialog is
//                            logged and answered with its first (positive) button
//   VK_DatePickerWithCallback logged; a desktop has no date picker, so it is left unanswered
//                            as if the player had cancelled it
//   VK_RequestPermission,    recorded no-ops: a desktop grants everything and never needs to
//   VK_PermissionState, ...  explain why (the answers can be changed below)
//   VK_Vibration             recorded no-op; VK_HasVibration answers false
//   VK_ShowRateUsDialog      logged
//   VK_NativeShare           logged with its texts escaped; nothing is run or opened
#include <functional>
#include <string>
#include <vector>

#include "native_bridge/VK_APIController.h"

namespace QuokilAPIs {

// One dialog to answer: its texts and buttons, positive first.
struct DialogRequest {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
};

class DesktopNativeClass : public NativeClass {
  public:
    struct Call {
        std::string method;
        std::vector<NativeArg> args;
    };

    // Shows a toast. Unset: the toast is drawn by ToastView.
    static inline std::function<void(const std::string& msg)> toastPresenter;
    // Answers a dialog with the index of the chosen button, or -1 when it was dismissed.
    // Unset: logged and answered with button 0 (the game itself shows no dialog).
    static inline std::function<int(const DialogRequest&)> dialogPresenter;

    // The desktop's answers to the permission questions.
    AndroidPermissionState permissionState = AndroidPermissionState::PERMISSION_GRANTED;
    bool hasPermission = true;
    bool needShowDialog = false;

    NativeResult CallStatic(const std::string& method, const std::vector<NativeArg>& args) override;

    const std::vector<Call>& calls() const { return calls_; }
    int CountCalls(const std::string& method) const;
    // The handle VK_APIController made, when it is a desktop one (otherwise null).
    static DesktopNativeClass* Current();

    // Control characters shown as \n, \t or \xNN so a logged text cannot forge log lines.
    static std::string Escaped(const std::string& text);

  private:
    void Dialog(const std::vector<NativeArg>& args, bool withNegative);
    std::vector<Call> calls_;
};

}  // namespace QuokilAPIs
