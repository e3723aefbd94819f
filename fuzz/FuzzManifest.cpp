// The asset manifest: any text gives entries whose fields the library reads with the types it
// uses and whose paths stay inside the assets folder, or is refused with a message.
#include "content/DataFiles.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    content::Problems problems;
    const nlohmann::json entries = content::ReadManifest(
        std::string_view(reinterpret_cast<const char*>(data), size), "manifest.json", problems);
    if (entries.is_null()) {
        if (problems.size() != 1) std::abort();
        return 0;
    }
    for (const auto& e : entries) {
        for (const char* f : {"kind", "name", "title", "creator", "list", "performer"})
            (void)e.value(f, "");
        if (!content::StaysInsideAssets(e.value("path", ""))) std::abort();
        (void)e.value("number", 0);
        (void)e.value("bpm", 120.0f);
    }
    return 0;
}
