#include "utility/pool/PoolKey.h"

#include <unordered_map>
#include <vector>

namespace QuokilGames {

namespace {
// Templates live for the process (they are registered once), so their address is a stable
// identity; numbering them keeps the keys small and readable in logs.
std::unordered_map<const platform::Prefab*, int>& Keys() {
    static std::unordered_map<const platform::Prefab*, int> keys;
    return keys;
}
std::vector<const platform::Prefab*>& Templates() {
    static std::vector<const platform::Prefab*> templates;
    return templates;
}
}  // namespace

int PoolKeyOf(const platform::Prefab* objectTemplate) {
    if (!objectTemplate) return 0;
    auto [it, added] = Keys().try_emplace(objectTemplate, static_cast<int>(Keys().size()) + 1);
    if (added) Templates().push_back(objectTemplate);
    return it->second;
}

const platform::Prefab* TemplateOfPoolKey(int key) {
    if (key <= 0 || key > static_cast<int>(Templates().size())) return nullptr;
    return Templates()[static_cast<size_t>(key - 1)];
}

}  // namespace QuokilGames
