// The credits file: any text gives pages or is refused with a message; nothing else escapes.
#include <stdexcept>

#include "content/BootScenes.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    try {
        content::CreditsPages pages =
            content::ParseCredits(std::string(reinterpret_cast<const char*>(data), size));
        if (pages.pages.size() != 2) std::abort();
    } catch (const std::runtime_error&) {
        // refused with a message: the game shows its built-in pages
    }
    return 0;
}
