// The theme table: any text gives themes whose every field the scenes can read with the types
// they use (the scenes' own reads are replayed here), or is refused with a message.
#include "content/DataFiles.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    content::Problems problems;
    const nlohmann::json themes = content::ReadThemeTable(
        std::string_view(reinterpret_cast<const char*>(data), size), "themes.json", problems);
    if (themes.is_null()) {
        if (problems.size() != 1) std::abort();
        return 0;
    }
    for (const auto& t : themes) {
        (void)t.value("song", 0);
        for (const char* f : {"colorAngle", "v", "colorMinLength", "colorMaxLength",
                              "backgroundColorRatio", "bloomRate", "glowDownAlpha", "glowUpAlpha",
                              "audioEffectAlpha", "spectrumRatio", "smoothRatio"})
            (void)t.value(f, 0.0f);
        for (const char* f : {"backgroundColorFrom", "backgroundColorTo", "alphaColor"}) {
            const nlohmann::json c = t.value(f, nlohmann::json());
            if (c.is_array())
                for (const auto& x : c) (void)x.get<float>();
        }
        const nlohmann::json b = t.value("bloom", nlohmann::json::object());
        (void)b.value("threshold", 0.5f);
        (void)b.value("intensity", 1.0f);
        (void)b.value("blurSize", 2.0f);
        if (b.value("iterations", 1) > 8) std::abort();
        (void)b.value("blendMode", std::string("add"));
    }
    return 0;
}
