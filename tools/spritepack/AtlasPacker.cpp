#include "tools/spritepack/AtlasPacker.h"

#include <algorithm>
#include <numeric>

namespace tools {

namespace {
int NextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}
}  // namespace

bool PackAtlas(const std::vector<std::string>& names, const std::vector<Image>& images,
               int maxWidth, int padding, Image& atlas, std::vector<PackedSprite>& placed,
               std::string& error) {
    std::vector<size_t> order(images.size());
    std::iota(order.begin(), order.end(), 0);
    // Tallest first keeps shelves tight; ties by name keep the layout stable between builds.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (images[a].height != images[b].height) return images[a].height > images[b].height;
        return names[a] < names[b];
    });
    int widest = 0;
    for (const Image& im : images) widest = std::max(widest, im.width + 2 * padding);
    if (widest > maxWidth) {
        error = "a sprite is wider than the atlas limit of " + std::to_string(maxWidth);
        return false;
    }
    // Shelf-pack at every power-of-two width that fits and keep the smallest atlas (the
    // squarer one on a tie), so a handful of large frames does not end up in a mostly empty
    // square.
    auto shelfPack = [&](int width, std::vector<PackedSprite>& out) {
        out.assign(images.size(), {});
        int x = 0, y = 0, shelf = 0;
        for (size_t idx : order) {
            const Image& im = images[idx];
            const int w = im.width + 2 * padding, h = im.height + 2 * padding;
            if (x + w > width) {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            out[idx] = {names[idx], x + padding, y + padding, im.width, im.height};
            x += w;
            shelf = std::max(shelf, h);
        }
        return y + shelf;
    };
    int width = 0, used = 0;
    long bestArea = -1;
    for (int w = std::max(NextPow2(widest), 16); w <= std::max(maxWidth, NextPow2(widest)); w <<= 1) {
        std::vector<PackedSprite> trial;
        const int h = NextPow2(std::max(shelfPack(w, trial), 1));
        const long a = long(w) * h;
        if (bestArea < 0 || a < bestArea || (a == bestArea && std::abs(w - h) < std::abs(width - NextPow2(used)))) {
            bestArea = a;
            width = w;
            used = h;
            placed = std::move(trial);
        }
    }
    const int y = used, shelf = 0;
    const int height = NextPow2(std::max(y + shelf, 1));
    atlas.width = width;
    atlas.height = height;
    atlas.rgba.assign(size_t(width) * size_t(height) * 4, 0);
    for (size_t i = 0; i < images.size(); ++i) {
        const Image& im = images[i];
        const PackedSprite& p = placed[i];
        for (int dy = -padding; dy < im.height + padding; ++dy) {
            const int sy = std::clamp(dy, 0, im.height - 1);
            for (int dx = -padding; dx < im.width + padding; ++dx) {
                const int sx = std::clamp(dx, 0, im.width - 1);
                const uint8_t* src = &im.rgba[(size_t(sy) * size_t(im.width) + size_t(sx)) * 4];
                uint8_t* dst = &atlas.rgba[(size_t(p.y + dy) * size_t(width) + size_t(p.x + dx)) * 4];
                std::copy(src, src + 4, dst);
            }
        }
    }
    return true;
}

}  // namespace tools
