// flashcheck DIR [--fps N] [--max N] [--of-brighter] [--series]: counts the general flashes in the
// frames a run captured (pulsehop --capture DIR) and fails when any one second holds more than
// --max (3). --fps is the rate of the captured frames: the game's frame rate over --capture-every.
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/flash/FlashAnalyser.h"

// Exit codes: 0 when the limit holds, 1 when a window exceeds it, 2 for bad arguments or frames
// that cannot be read. Frames are loaded in name order, analysed as one sequence and summed up as
// a line of JSON.
int main(int argc, char** argv) {
    std::string dir;
    double fps = 40;
    int max = 3;
    bool series = false;  // also print each frame's luminances
    flashcheck::Criterion criterion;
    // An option that lacks its value, an unknown option or a second directory falls through to the
    // usage message.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--fps" && i + 1 < argc)
            fps = std::atof(argv[++i]);
        else if (a == "--max" && i + 1 < argc)
            max = std::atoi(argv[++i]);
        else if (a == "--of-brighter")
            criterion.ofBrighter = true;
        else if (a == "--series")
            series = true;
        else if (dir.empty() && a.rfind("--", 0) != 0)
            dir = a;
        else {
            std::fprintf(stderr,
                         "usage: flashcheck DIR [--fps N] [--max N] [--of-brighter] [--series]\n");
            return 2;
        }
    }
    // atof turns text that is not a number into 0, which is refused here; the negated test refuses
    // NaN as well.
    if (dir.empty() || !(fps > 0)) {
        std::fprintf(stderr,
                     "usage: flashcheck DIR [--fps N] [--max N] [--of-brighter] [--series]\n");
        return 2;
    }
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code, a directory that cannot be opened gives an empty loop instead of an
    // exception and is reported below.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".png") files.push_back(e.path());
    if (ec || files.empty()) {
        std::fprintf(stderr, "flashcheck: no PNG frames in %s\n", dir.c_str());
        return 2;
    }
    // Directory order is unspecified, while the analysis needs time order. Names compare as text,
    // so frame numbers need leading zeros: 10 sorts before 9, but 09 before 10.
    std::sort(files.begin(), files.end());
    std::vector<std::vector<double>> frames;
    frames.reserve(files.size());
    for (const auto& f : files) {
        int w = 0, h = 0, n = 0;
        // The final 3 makes stb_image deliver RGB whatever the file holds; n receives the file's
        // own channel count and is not used.
        unsigned char* px = stbi_load(f.c_str(), &w, &h, &n, 3);
        if (!px) {
            std::fprintf(stderr, "flashcheck: cannot read %s\n", f.c_str());
            return 2;
        }
        // Only the five means are kept, so the pixels of one frame at a time are in memory.
        frames.push_back(flashcheck::FrameLuminance(px, w, h, 3));
        stbi_image_free(px);
    }
    if (series)
        for (size_t i = 0; i < frames.size(); ++i) {
            std::printf("%s", files[i].filename().c_str());
            for (double l : frames[i]) std::printf(" %.4f", l);
            std::printf("\n");
        }
    // The order must match the columns of FrameLuminance, since the region index picks the name.
    static const char* kRegions[] = {"whole screen", "top left", "top right", "bottom left",
                                     "bottom right"};
    int region = 0;
    const flashcheck::Report r = flashcheck::AnalyseRegions(frames, fps, criterion, &region);
    // The window start indexes the sorted files, as each file gave one row. Without any flash it
    // stays 0 and names the first frame.
    const std::string at = r.worstWindowStart < static_cast<int64_t>(files.size())
                               ? files[static_cast<size_t>(r.worstWindowStart)].filename().string()
                               : "";
    std::printf(
        "{\"frames\": %zu, \"worst_flashes_per_second\": %d, \"region\": \"%s\", \"from\": \"%s\", "
        "\"changes\": %d}\n",
        files.size(), r.worstFlashes, kRegions[region], at.c_str(), r.transitions);
    // The limit itself passes: with the default of 3, three flashes return 0 and four return 1.
    return r.worstFlashes > max ? 1 : 0;
}
