#include "platform/render/Sprite.h"
#include "platform/core/Threads.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <future>

#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/Debug.h"

namespace platform {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    return s;
}

const std::vector<Vector2>& Sprite::outline() const {
    if (!outline_.empty()) return outline_;
    outline_ = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (meshType != MeshType::Tight || !texture || texture->format() == TextureFormat::R8)
        return outline_;
    int x0 = static_cast<int>(rect.x), y0 = static_cast<int>(rect.y);
    int w = static_cast<int>(rect.width), h = static_cast<int>(rect.height);
    if (w < 8 || h < 8 || x0 < 0 || y0 < 0 || x0 + w > texture->width() ||
        y0 + h > texture->height())
        return outline_;
    // Support of the visible pixels along eight directions; the octagon is where all eight
    // half-planes meet. Pixel corners count, so no visible texel is ever cut.
    static const float kDir[8][2] = {
        {1, 0},  {0.70710678f, 0.70710678f},   {0, 1},  {-0.70710678f, 0.70710678f},
        {-1, 0}, {-0.70710678f, -0.70710678f}, {0, -1}, {0.70710678f, -0.70710678f}};
    float support[8];
    for (float& s : support) s = -1e30f;
    // Along a row every support is reached at its first or its last visible texel, so the
    // row's span is all that counts (and all a texture keeps once its pixels are released).
    bool any = false;
    for (int y = 0; y < h; ++y) {
        int first = 0, last = 0;
        if (!texture->CoveredSpan(y0 + y, x0, x0 + w, first, last)) continue;
        any = true;
        const float cy = (h - 1 - y) + 0.5f;  // y up from the bottom
        for (int x : {first - x0, last - x0}) {
            const float cx = x + 0.5f;
            for (int k = 0; k < 8; ++k)
                support[k] = std::max(support[k],
                                      kDir[k][0] * cx + kDir[k][1] * cy +
                                          0.5f * (std::fabs(kDir[k][0]) + std::fabs(kDir[k][1])));
        }
    }
    if (!any) return outline_;
    // one pixel of slack against bilinear filtering reaching into neighbours
    for (int k = 0; k < 8; ++k) support[k] += 1.0f;
    std::vector<Vector2> poly;
    for (int k = 0; k < 8; ++k) {
        int j = (k + 1) % 8;
        float a1 = kDir[k][0], b1 = kDir[k][1], c1 = support[k];
        float a2 = kDir[j][0], b2 = kDir[j][1], c2 = support[j];
        float det = a1 * b2 - a2 * b1;
        Vector2 p{(c1 * b2 - c2 * b1) / det, (a1 * c2 - a2 * c1) / det};
        p = {std::clamp(p.x / w, 0.0f, 1.0f), std::clamp(p.y / h, 0.0f, 1.0f)};
        poly.push_back(p);
    }
    auto areaOf = [](const std::vector<Vector2>& q) {
        float a = 0;
        for (size_t i = 0; i < q.size(); ++i)
            a += q[i].x * q[(i + 1) % q.size()].y - q[(i + 1) % q.size()].x * q[i].y;
        return a * 0.5f;
    };
    // The tight rectangle: the axis-aligned supports alone.
    float rx0 = std::clamp(-support[4] / w, 0.0f, 1.0f),
          rx1 = std::clamp(support[0] / w, 0.0f, 1.0f);
    float ry0 = std::clamp(-support[6] / h, 0.0f, 1.0f),
          ry1 = std::clamp(support[2] / h, 0.0f, 1.0f);
    std::vector<Vector2> box{{rx0, ry0}, {rx1, ry0}, {rx1, ry1}, {rx0, ry1}};
    float octagon = areaOf(poly), rectangle = areaOf(box);
    // Fill rate is what a software rasteriser lacks most: six triangles instead of two pay
    // as soon as they skip a few per cent of the pixels.
    outline_ = octagon < 0.95f * rectangle ? std::move(poly) : std::move(box);
    return outline_;
}

Vector4 Sprite::uv() const {
    if (!texture || texture->width() == 0 || texture->height() == 0) return {0, 0, 1, 1};
    float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    return {rect.x / w, rect.y / h, (rect.x + rect.width) / w, (rect.y + rect.height) / h};
}

struct SpriteAtlas::Read {
    std::string jsonPath, dir;
    nlohmann::json description;
    std::string image;  // the file the pixels came from
    Texture::DecodedPtr pixels;
    bool onFirstDraw = false;
    std::string error;    // set: the load failed
    std::string warning;  // set: loaded, but not as it should have been
};

std::unique_ptr<SpriteAtlas::Read> SpriteAtlas::ReadFiles(const std::string& jsonPath) {
    auto r = std::make_unique<Read>();
    r->jsonPath = jsonPath;
    std::ifstream in(jsonPath);
    if (!in) {
        r->error = "sprite atlas '" + jsonPath + "' not found";
        return r;
    }
    nlohmann::json& j = r->description;
    try {
        in >> j;
    } catch (const std::exception& e) {
        r->error = "sprite atlas '" + jsonPath + "' is not valid JSON: " + e.what();
        return r;
    }
    if (!j.is_object() || !j.contains("image") || !j["image"].is_string() ||
        !j.contains("sprites") || !j["sprites"].is_object()) {
        r->error = "sprite atlas '" + jsonPath + "' lacks \"image\" or \"sprites\"";
        return r;
    }
    if (auto slash = jsonPath.find_last_of('/'); slash != std::string::npos)
        r->dir = jsonPath.substr(0, slash + 1);
    // Read by type: a hand-edited atlas with a wrong one must not throw (this may run on a
    // loading thread, where an exception would end the game).
    if (auto f = j.find("uploadOnFirstDraw"); f != j.end()) {
        if (f->is_boolean())
            r->onFirstDraw = f->get<bool>();
        else
            r->warning = "sprite atlas '" + jsonPath +
                         "': \"uploadOnFirstDraw\" wants true or false; false is used";
    }
    // The device-ready pixel file when the asset build wrote one (a read instead of a PNG
    // decode); the PNG otherwise, or when that file is damaged.
    std::string error;
    if (j.contains("pixels") && j["pixels"].is_string()) {
        r->image = r->dir + j["pixels"].get<std::string>();
        r->pixels = Texture::Decode(r->image, error);
    }
    if (!r->pixels && !r->image.empty())
        r->warning = "sprite atlas '" + jsonPath + "': " + error + "; its PNG is read instead";
    if (!r->pixels) {
        r->image = r->dir + j["image"].get<std::string>();
        r->pixels = Texture::Decode(r->image, error);
    }
    if (!r->pixels) r->error = "sprite atlas '" + jsonPath + "': " + error;
    return r;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Load(const std::string& jsonPath) {
    return Finish(*ReadFiles(jsonPath));
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Finish(Read& read) {
    if (!read.error.empty()) {
        Debug::LogError(read.error);
        return nullptr;
    }
    if (!read.warning.empty()) Debug::LogWarning(read.warning);
    const std::string& jsonPath = read.jsonPath;
    nlohmann::json& j = read.description;
    // Straight to the device when there is one: an atlas is the largest thing loaded, and
    // only its coverage has to stay (for outlines). An atlas marked so goes there only when
    // it is first drawn.
    auto tex = Texture::FromDecoded(read.image, *read.pixels, read.onFirstDraw);
    read.pixels.reset();
    auto atlas = std::make_shared<SpriteAtlas>();
    std::string file = jsonPath.substr(read.dir.size());
    atlas->name_ =
        file.size() > 5 && file.ends_with(".json") ? file.substr(0, file.size() - 5) : file;
    atlas->texture_ = tex;
    float ppu = 100.0f;
    if (auto f = j.find("pixelsPerUnit"); f != j.end()) {
        if (f->is_number() && f->get<double>() > 0.0 && f->get<double>() < 1e6)
            ppu = f->get<float>();
        else
            Debug::LogWarning("sprite atlas '" + jsonPath +
                              "': \"pixelsPerUnit\" wants a number above 0; 100 is used");
    }
    for (auto& [key, e] : j["sprites"].items()) {
        try {
            Rect r(e.at("x").get<float>(), e.at("y").get<float>(), e.at("w").get<float>(),
                   e.at("h").get<float>());
            if (r.width <= 0 || r.height <= 0 || r.x < 0 || r.y < 0 ||
                r.x + r.width > tex->width() || r.y + r.height > tex->height()) {
                Debug::LogWarning("sprite '" + key + "' in atlas '" + jsonPath +
                                  "' lies outside the image; skipped");
                continue;
            }
            Vector2 pivot{0.5f, 0.5f};
            if (e.contains("pivot") && e["pivot"].is_array() && e["pivot"].size() == 2)
                pivot = {e["pivot"][0].get<float>(), e["pivot"][1].get<float>()};
            auto s = Sprite::Create(tex, r, pivot, ppu);
            s->name = key;
            if (e.contains("border") && e["border"].is_array() && e["border"].size() == 4)
                s->border = {e["border"][0].get<float>(), e["border"][1].get<float>(),
                             e["border"][2].get<float>(), e["border"][3].get<float>()};
            atlas->sprites_[key] = std::move(s);
        } catch (const std::exception&) {
            Debug::LogWarning("sprite '" + key + "' in atlas '" + jsonPath +
                              "' is malformed; skipped");
        }
    }
    return atlas;
}

Sprite* SpriteAtlas::Get(std::string_view spriteName) const {
    auto it = sprites_.find(spriteName);
    return it == sprites_.end() ? nullptr : it->second.get();
}

std::vector<Sprite*> SpriteAtlas::WithPrefix(std::string_view prefix) const {
    std::vector<Sprite*> out;
    for (auto it = sprites_.lower_bound(prefix);
         it != sprites_.end() && it->first.starts_with(prefix); ++it)
        out.push_back(it->second.get());
    return out;
}

namespace {
struct Registry {
    std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>> atlases;  // null: failed
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> loose;
    // Preloads being read, in the order PreloadStep readies them.
    std::map<std::string, std::future<std::unique_ptr<SpriteAtlas::Read>>, std::less<>> reading;
    std::vector<std::string> preloadOrder;
    size_t preloadNext = 0;
};
Registry& Reg() {
    static Registry r;
    return r;
}

std::string AtlasPath(std::string_view atlasName) {
    return Assets::Path("sprites/" + std::string(atlasName) + ".json");
}

// Keeps the next preloads being read, two at most: each read holds an atlas's pixels until it
// is finished, and reading them all at once would hold every atlas's pixels twice at the
// peak (here and on the device).
void ReadAhead() {
    auto& r = Reg();
    size_t inFlight = r.reading.size();
    for (size_t i = r.preloadNext; i < r.preloadOrder.size() && inFlight < 2; ++i) {
        const std::string& name = r.preloadOrder[i];
        if (r.atlases.count(name) || r.reading.count(name)) continue;
        r.reading.emplace(name, std::async(kBackground, [path = AtlasPath(name)] {
                              return SpriteAtlas::ReadFiles(path);
                          }));
        ++inFlight;
    }
}

// Finishes a preload whose read was started: waits for it, then makes the atlas.
SpriteAtlas* FinishRead(std::string_view atlasName) {
    auto& r = Reg();
    auto it = r.reading.find(atlasName);
    if (it == r.reading.end()) return nullptr;
    std::unique_ptr<SpriteAtlas::Read> read = it->second.get();
    r.reading.erase(it);
    auto atlas = SpriteAtlas::Finish(*read);
    read.reset();
    SpriteAtlas* made =
        r.atlases.emplace(std::string(atlasName), std::move(atlas)).first->second.get();
    ReadAhead();
    return made;
}
}  // namespace

void Sprites::Preload(const std::vector<std::string>& atlasNames) {
    auto& r = Reg();
    for (const std::string& name : atlasNames) {
        if (r.atlases.count(name) || r.reading.count(name) ||
            std::find(r.preloadOrder.begin(), r.preloadOrder.end(), name) != r.preloadOrder.end())
            continue;
        r.preloadOrder.push_back(name);
    }
    ReadAhead();
}

float Sprites::PreloadStep() {
    auto& r = Reg();
    // Those already made by a use in the meantime count as ready.
    while (r.preloadNext < r.preloadOrder.size() && r.atlases.count(r.preloadOrder[r.preloadNext]))
        ++r.preloadNext;
    if (r.preloadNext < r.preloadOrder.size()) {
        const std::string name = r.preloadOrder[r.preloadNext++];
        if (r.reading.count(name))
            FinishRead(name);
        else
            Atlas(name);
    }
    if (r.preloadNext >= r.preloadOrder.size()) {
        r.preloadOrder.clear();
        r.preloadNext = 0;
        return 1.0f;
    }
    return static_cast<float>(r.preloadNext) / static_cast<float>(r.preloadOrder.size());
}

SpriteAtlas* Sprites::Atlas(std::string_view atlasName) {
    auto& r = Reg();
    auto it = r.atlases.find(atlasName);
    if (it == r.atlases.end() && r.reading.count(atlasName)) return FinishRead(atlasName);
    if (it == r.atlases.end())
        it = r.atlases.emplace(std::string(atlasName), SpriteAtlas::Load(AtlasPath(atlasName)))
                 .first;
    return it->second.get();
}

Sprite* Sprites::Get(std::string_view key) {
    auto slash = key.find('/');
    if (slash == std::string_view::npos) {
        auto it = Reg().loose.find(key);
        return it == Reg().loose.end() ? nullptr : it->second.get();
    }
    SpriteAtlas* a = Atlas(key.substr(0, slash));
    if (!a) return nullptr;
    Sprite* s = a->Get(key.substr(slash + 1));
    if (!s) Debug::LogWarning("sprite '" + std::string(key) + "' not found");
    return s;
}

std::vector<Sprite*> Sprites::Sequence(std::string_view key) {
    auto slash = key.find('/');
    if (slash == std::string_view::npos) return {};
    SpriteAtlas* a = Atlas(key.substr(0, slash));
    return a ? a->WithPrefix(key.substr(slash + 1)) : std::vector<Sprite*>{};
}

Sprite* Sprites::Register(std::string name, std::shared_ptr<Sprite> sprite) {
    Sprite* raw = sprite.get();
    if (raw && raw->name.empty()) raw->name = name;
    Reg().loose[std::move(name)] = std::move(sprite);
    return raw;
}

Sprite* Sprites::WhiteSquare() {
    static Sprite* s =
        Register("white", Sprite::Create(Texture::White(), {0, 0, 4, 4}, {0.5f, 0.5f}, 4.0f));
    return s;
}

Sprite* Sprites::SoftCircle() {
    static Sprite* s = Register(
        "soft-circle", Sprite::Create(Texture::SoftCircle(), {0, 0, 64, 64}, {0.5f, 0.5f}, 64.0f));
    return s;
}

}  // namespace platform
