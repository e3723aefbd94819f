/*
 * Answers native calls by method name on a machine without a phone layer. CallStatic records each
 * call, then compares the name against the known methods and logs, shows a toast, returns a preset
 * answer or hands over to Dialog. Arguments arrive as a list of variants, which the small helpers
 * read by position or by type without failing on a mismatch. Toasts and dialogs go through the
 * static presenters when these are set, so they can be installed before any instance exists.
 */
#include "native_bridge/DesktopNativeClass.h"

#include <cstdio>

#include "native_bridge/ToastView.h"
#include "platform/core/Debug.h"

namespace QuokilAPIs {

namespace {

// A missing index or an argument of another type gives an empty string, so a short argument list
// is not an error.
std::string Text(const std::vector<NativeArg>& args, size_t i) {
    if (i < args.size())
        if (const std::string* s = std::get_if<std::string>(&args[i])) return *s;
    return {};
}

// Same rule as Text, with 0 as the fallback.
int Int(const std::vector<NativeArg>& args, size_t i) {
    if (i < args.size())
        if (const int* v = std::get_if<int>(&args[i])) return *v;
    return 0;
}

// Finds the callback by type, not position, so it works wherever it stands in the list; the first
// match wins and null means there is none.
template <class T>
std::shared_ptr<T> Proxy(const std::vector<NativeArg>& args) {
    for (const NativeArg& a : args)
        if (const auto* p = std::get_if<std::shared_ptr<T>>(&a)) return *p;
    return nullptr;
}

}  // namespace

DesktopNativeClass* DesktopNativeClass::Current() {
    return dynamic_cast<DesktopNativeClass*>(&VK_APIController::nativeClass());
}

int DesktopNativeClass::CountCalls(const std::string& method) const {
    int n = 0;
    for (const Call& c : calls_) n += c.method == method;
    return n;
}

// Bytes are read as unsigned so that those from 0x80 up, as in UTF-8 text, are not taken for
// negative values below 0x20; they pass through unchanged.
std::string DesktopNativeClass::Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            // An escape such as \x1b takes four characters and the terminator, which fits in the
            // eight bytes.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The branches read the caller's args, not the recorded copy, because a nested call may grow
// calls_ and move its entries. An unknown method is recorded too, then logged as a warning and
// given an empty result.
NativeResult DesktopNativeClass::CallStatic(const std::string& method,
                                            const std::vector<NativeArg>& args) {
    // Recorded before it acts: a dialog's callback may make the next call.
    calls_.push_back({method, args});

    if (method == "VK_ShowToastMessage") {
        const std::string msg = Text(args, 0);
        platform::Debug::Log("Toast: " + Escaped(msg));
        if (toastPresenter)
            toastPresenter(msg);
        else
            ToastView::Show(msg);
        return {};
    }
    if (method == "VK_AlertDialog") {
        Dialog(args, false);
        return {};
    }
    if (method == "VK_AlertDialogWithCallback") {
        Dialog(args, true);
        return {};
    }
    if (method == "VK_DatePickerWithCallback") {
        platform::Debug::Log("Date picker: not available on this platform; left unanswered");
        return {};
    }
    // Converted to int, so the caller receives a number rather than the enum.
    if (method == "VK_PermissionState") return static_cast<int>(permissionState);
    if (method == "VK_HasPermission") return hasPermission;
    if (method == "VK_PermissionNeedShowDialog") return needShowDialog;
    if (method == "VK_HasVibration") return false;
    if (method == "VK_RequestPermission" || method == "VK_Vibration") return {};
    if (method == "VK_ShowRateUsDialog") {
        platform::Debug::Log("Rate-us dialog: not available on this platform");
        return {};
    }
    // Positions: 0 is the file, 1 the subject, 2 the message and 4 the type. The file part is
    // logged only when it is not empty.
    if (method == "VK_NativeShare") {
        const std::string media = Text(args, 0);
        platform::Debug::Log("Share (type " + std::to_string(Int(args, 4)) + "): subject \"" +
                             Escaped(Text(args, 1)) + "\", message \"" + Escaped(Text(args, 2)) +
                             "\"" + (media.empty() ? std::string() : ", file " + Escaped(media)));
        return {};
    }
    platform::Debug::LogWarning("Native bridge: no method " + Escaped(method));
    return {};
}

// Reads title, message and positive label from positions 0 to 2, and the negative label from 3
// only when asked. There is thus at least one button, which the log line below relies on.
void DesktopNativeClass::Dialog(const std::vector<NativeArg>& args, bool withNegative) {
    DialogRequest request{Text(args, 0), Text(args, 1), {Text(args, 2)}};
    if (withNegative) request.buttons.push_back(Text(args, 3));
    // Stays 0 without a presenter, which makes the positive button the answer.
    int chosen = 0;
    if (dialogPresenter) {
        chosen = dialogPresenter(request);
    } else {
        platform::Debug::Log("Dialog \"" + Escaped(request.title) + "\": \"" +
                             Escaped(request.message) + "\" answered \"" +
                             Escaped(request.buttons[0]) + "\"");
    }
    const auto callback = Proxy<VKDialogCallback>(args);
    if (!callback) return;
    // Any other index, such as -1 for a dismissed dialog, calls neither handler.
    if (chosen == 0)
        callback->onPositiveButtonClick();
    else if (chosen == 1)
        callback->onNegativeButtonClick();
}

}  // namespace QuokilAPIs
