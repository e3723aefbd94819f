// assetmanifest: merges the fragments written by the other tools into the manifest the game
// loads, checking that every entry's file exists and that no two entries share a name.
//   assetmanifest OUT.json ASSET_ROOT FRAGMENT.json... [--entry kind:name:path]...

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

// Works in strict order: collect all entries, check them, sort, then write. Returns 2 for wrong
// usage and 1 for bad input or a failed write. No output is touched until every entry has passed.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: assetmanifest OUT.json ASSET_ROOT FRAGMENT.json... [--entry "
                     "kind:name:path]...\n");
        return 2;
    }
    const std::string outPath = argv[1], root = argv[2];
    std::vector<nlohmann::json> entries;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--entry" && i + 1 < argc) {
            const std::string arg = argv[++i];
            // In "audio:click:sfx/click.ogg" the colons are at 5 and 11, so the name is the 5
            // characters from 6 and the path starts at 12. Only the first two colons split, so a
            // path may contain more of them. Without a first colon the second search fails too.
            const size_t p1 = arg.find(':'),
                         p2 = arg.find(':', p1 == std::string::npos ? 0 : p1 + 1);
            if (p1 == std::string::npos || p2 == std::string::npos) {
                std::fprintf(stderr, "assetmanifest: --entry wants kind:name:path, got \"%s\"\n",
                             arg.c_str());
                return 2;
            }
            entries.push_back({{"kind", arg.substr(0, p1)},
                               {"name", arg.substr(p1 + 1, p2 - p1 - 1)},
                               {"path", arg.substr(p2 + 1)}});
            continue;
        }
        // Unreadable files, broken JSON and a missing "entries" key all throw, and end in one
        // message that names the fragment.
        try {
            std::ifstream in(a);
            if (!in) throw std::runtime_error("cannot open file");
            nlohmann::json frag;
            in >> frag;
            for (const auto& e : frag.at("entries")) entries.push_back(e);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "assetmanifest: %s: %s\n", a.c_str(), e.what());
            return 1;
        }
    }
    // Keyed by kind and name together, so entries of different kinds may share a name.
    std::set<std::pair<std::string, std::string>> seen;
    int missing = 0;
    for (const auto& e : entries) {
        // A missing field reads as an empty string, so the check below covers absent and empty
        // alike.
        const std::string kind = e.value("kind", ""), name = e.value("name", ""),
                          path = e.value("path", "");
        if (kind.empty() || name.empty() || path.empty()) {
            std::fprintf(stderr, "assetmanifest: entry without kind, name or path: %s\n",
                         e.dump().c_str());
            return 1;
        }
        if (!seen.insert({kind, name}).second) {
            std::fprintf(stderr, "assetmanifest: two %s entries named \"%s\"\n", kind.c_str(),
                         name.c_str());
            return 1;
        }
        if (!std::filesystem::exists(std::filesystem::path(root) / path)) {
            std::fprintf(stderr, "assetmanifest: %s \"%s\": missing file %s\n", kind.c_str(),
                         name.c_str(), path.c_str());
            // Counted instead of stopping here, so one run reports every missing file.
            ++missing;
        }
    }
    if (missing) return 1;
    // Kind and name pairs are unique by now, so the order is fully determined and does not depend
    // on the order of the arguments.
    std::sort(entries.begin(), entries.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
        return std::make_pair(a.value("kind", ""), a.value("name", "")) <
               std::make_pair(b.value("kind", ""), b.value("name", ""));
    });
    // Entries are written whole, so any further fields from a fragment are carried along.
    nlohmann::json manifest = {{"version", 1}, {"entries", entries}};
    const std::string tmp = outPath + ".part";
    {
        // The enclosing block closes the stream, and so flushes it, before the rename.
        std::ofstream out(tmp);
        out << manifest.dump(1) << "\n";
        if (!out) {
            std::fprintf(stderr, "assetmanifest: cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    std::filesystem::rename(tmp, outPath);
    std::printf("assetmanifest: %zu entries\n", entries.size());
    return 0;
}
