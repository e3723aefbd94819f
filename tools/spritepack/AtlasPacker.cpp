#include "tools/spritepack/AtlasPacker.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace tools {

namespace {
struct Box {
    int x, y, w, h;
};

constexpr int kSafeSide = 2048;

int RoundUp4(int v) {
    return (v + 3) / 4 * 4;
}

bool Overlaps(const Box& a, const Box& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
bool Contains(const Box& outer, const Box& in) {
    return in.x >= outer.x && in.y >= outer.y && in.x + in.w <= outer.x + outer.w &&
           in.y + in.h <= outer.y + outer.h;
}

// Maximal-rectangles packing into a strip of the given width, top down: each box, in the given
// order, goes as high up as it fits (then as far left), which also fills the holes that shelves
// leave beside short sprites. Returns the height used.
int PackStrip(int width, const std::vector<size_t>& order, const std::vector<Box>& sizes,
              std::vector<Box>& out) {
    int tall = 0;
    for (const Box& b : sizes) tall += b.h;
    std::vector<Box> free{{0, 0, width, tall}};
    out.assign(sizes.size(), {});
    int used = 0;
    for (size_t idx : order) {
        const int w = sizes[idx].w, h = sizes[idx].h;
        const Box* best = nullptr;
        for (const Box& f : free)
            if (f.w >= w && f.h >= h &&
                (!best || f.y < best->y || (f.y == best->y && f.x < best->x)))
                best = &f;
        if (!best) return -1;  // cannot happen: the strip is as tall as all boxes together
        const Box placed{best->x, best->y, w, h};
        out[idx] = placed;
        used = std::max(used, placed.y + h);
        std::vector<Box> next;
        for (const Box& f : free) {
            if (!Overlaps(f, placed)) {
                next.push_back(f);
                continue;
            }
            if (placed.x > f.x) next.push_back({f.x, f.y, placed.x - f.x, f.h});
            if (placed.x + w < f.x + f.w)
                next.push_back({placed.x + w, f.y, f.x + f.w - placed.x - w, f.h});
            if (placed.y > f.y) next.push_back({f.x, f.y, f.w, placed.y - f.y});
            if (placed.y + h < f.y + f.h)
                next.push_back({f.x, placed.y + h, f.w, f.y + f.h - placed.y - h});
        }
        free.clear();
        for (size_t i = 0; i < next.size(); ++i) {
            bool inside = false;
            for (size_t j = 0; j < next.size() && !inside; ++j)
                inside =
                    j != i && Contains(next[j], next[i]) &&
                    (!Contains(next[i], next[j]) || j < i);  // of two equal ones keep the first
            if (!inside) free.push_back(next[i]);
        }
    }
    return used;
}
}  // namespace

bool PackAtlas(const std::vector<std::string>& names, const std::vector<Image>& images,
               int maxWidth, int padding, Image& atlas, std::vector<PackedSprite>& placed,
               std::string& error) {
    std::vector<Box> sizes;
    int widest = 0, sumWidths = 0;
    for (const Image& im : images) {
        sizes.push_back({0, 0, im.width + 2 * padding, im.height + 2 * padding});
        widest = std::max(widest, sizes.back().w);
        sumWidths += sizes.back().w;
    }
    if (widest > maxWidth) {
        error = "a sprite is wider than the atlas limit of " + std::to_string(maxWidth);
        return false;
    }
    // A few orders (largest first by height, area, longest side, width; ties by name so the
    // layout is the same every build) at every width that is a multiple of 4; the atlas is cut
    // to what the sprites use, rounded up to a multiple of 4, and the smallest one wins (the
    // squarer on a tie). Atlases within 2048 (every GLES 3 device takes that) and maxWidth on
    // both sides are preferred.
    using Key = std::function<long(const Box&)>;
    const Key keys[] = {[](const Box& b) { return long(b.h); },
                        [](const Box& b) { return long(b.w) * b.h; },
                        [](const Box& b) { return long(std::max(b.w, b.h)); },
                        [](const Box& b) { return long(b.w); }};
    int width = 0, height = 0;
    bool found = false;
    std::vector<Box> best;
    auto better = [&](int w, int h) {
        if (!found) return true;
        const int side = std::min(maxWidth, kSafeSide);
        const bool fits = w <= side && h <= side, bestFits = width <= side && height <= side;
        if (fits != bestFits) return fits;
        const long a = long(w) * h, bestA = long(width) * height;
        if (a != bestA) return a < bestA;
        return std::abs(w - h) < std::abs(width - height);
    };
    for (const Key& key : keys) {
        std::vector<size_t> order(images.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const long ka = key(sizes[a]), kb = key(sizes[b]);
            if (ka != kb) return ka > kb;
            return names[a] < names[b];
        });
        const int last = std::min(maxWidth, RoundUp4(std::max(sumWidths, 1)));
        for (int strip = RoundUp4(std::max(widest, 1)); strip <= last; strip += 4) {
            std::vector<Box> trial;
            const int used = PackStrip(strip, order, sizes, trial);
            if (used < 0) continue;
            int right = 0;
            for (const Box& b : trial) right = std::max(right, b.x + b.w);
            const int w = RoundUp4(std::max(right, 1)), h = RoundUp4(std::max(used, 1));
            if (better(w, h)) {
                found = true;
                width = w;
                height = h;
                best = std::move(trial);
            }
        }
    }
    placed.assign(images.size(), {});
    for (size_t i = 0; i < images.size(); ++i)
        placed[i] = {names[i], best[i].x + padding, best[i].y + padding, images[i].width,
                     images[i].height};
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
                uint8_t* dst =
                    &atlas.rgba[(size_t(p.y + dy) * size_t(width) + size_t(p.x + dx)) * 4];
                std::copy(src, src + 4, dst);
            }
        }
    }
    return true;
}

}  // namespace tools
