// The localisation table: any text loads or is refused with a message, and every lookup on
// what loaded (keys, languages, right-to-left reversal) stays in bounds.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/text/Localisation.h"

using platform::Localisation;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Localisation::Reset();
    const std::string error = Localisation::LoadTableFromText(text, "fuzz.csv");
    for (const std::string& code : Localisation::Languages()) {
        Localisation::SetLanguage(code);
        (void)Localisation::LanguageName(code);
        (void)Localisation::IsRightToLeft(code);
        (void)Localisation::Get("Tap To Start");
        (void)Localisation::Get(text.substr(0, 32));
    }
    (void)Localisation::ReverseForDisplay(text);
    return 0;
}
