#pragma once
// Sprites: rectangles of a texture with a pivot and a pixels-per-unit scale, mostly cut from
// texture atlases made by the asset pipeline:
//   sprites/<atlas>.png  RGBA, straight alpha
//   sprites/<atlas>.json {"image":"<atlas>.png","width":W,"height":H,"pixelsPerUnit":P,
//                         "sprites":{"<name>":{"x":..,"y":..,"w":..,"h":..,
//                                              "pivot":[0.5,0.5],"border":[0,0,0,0]}}}
// x, y are the top-left corner in pixels; the pivot is a fraction of the sprite measured from
// its bottom-left corner.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace platform {

class Sprite {
  public:
    std::string name;
    std::shared_ptr<Texture> texture;
    Rect rect;                  // pixels, x/y top-left in the texture
    Vector2 pivot{0.5f, 0.5f};  // fraction of the size, from the bottom-left
    float pixelsPerUnit = 100.0f;
    Vector4 border;  // left, bottom, right, top in pixels (kept for nine-slicing)
    // Tight: drawn as an octagon around its visible pixels rather than its whole rectangle
    // when that skips at least 30 % of it (small shapes in large cells, diamonds), which saves
    // blending clear pixels.
    enum class MeshType { FullRect, Tight } meshType = MeshType::Tight;

    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f);
    // Size in world units at scale 1.
    Vector2 size() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }
    // Texture coordinates (v = 0 at the top row): u0, v0 top-left, u1, v1 bottom-right.
    Vector4 uv() const;
    // The outline to draw, as fractions of the rectangle (x right, y up from the bottom-left),
    // convex and counter-clockwise; the four corners when the tight outline saves little.
    const std::vector<Vector2>& outline() const;

  private:
    mutable std::vector<Vector2> outline_;
};

class SpriteAtlas {
  public:
    // Loads <path>.json and the image it names (beside it). Null with a logged error when the
    // description or the image cannot be read; bad entries are skipped with a warning.
    static std::shared_ptr<SpriteAtlas> Load(const std::string& jsonPath);

    // Load in two halves: Read (any thread: the description and the pixels, no device, no
    // log) and Finish (main thread: the texture and the sprites, and the errors logged).
    struct Read;
    static std::unique_ptr<Read> ReadFiles(const std::string& jsonPath);
    static std::shared_ptr<SpriteAtlas> Finish(Read& read);

    const std::string& name() const { return name_; }
    Sprite* Get(std::string_view spriteName) const;
    // Every sprite whose name starts with `prefix`, sorted by name (frames of a clip).
    std::vector<Sprite*> WithPrefix(std::string_view prefix) const;
    size_t size() const { return sprites_.size(); }
    const std::shared_ptr<Texture>& texture() const { return texture_; }

  private:
    std::string name_;
    std::shared_ptr<Texture> texture_;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
};

// Process-wide sprite lookup by "atlas/name". Atlases load on first use from
// Assets::Path("sprites/<atlas>.json") and stay loaded.
class Sprites {
  public:
    // Starts reading these atlases on worker threads (those not loaded or started already),
    // for a loading screen to bring them in one at a time with PreloadStep instead of the
    // first use stopping the frame to decode them. A use before its step waits for its read.
    static void Preload(const std::vector<std::string>& atlasNames);
    // Makes the next preloaded atlas ready (waiting for its read if need be; on the main
    // thread, which holds the device) and returns the fraction of the preloads ready, 1 when
    // none are left. Whatever the workers' speed, each call readies exactly one, so a run
    // steps through its loading the same way on every machine.
    static float PreloadStep();
    static Sprite* Get(std::string_view atlasAndName);
    static std::vector<Sprite*> Sequence(std::string_view atlasAndPrefix);
    static SpriteAtlas* Atlas(std::string_view atlasName);
    // Makes a sprite reachable as "name" (no atlas part) for the life of the process.
    static Sprite* Register(std::string name, std::shared_ptr<Sprite> sprite);
    // A 1x1 unit white square (pivot centre), for tests and plain shapes.
    static Sprite* WhiteSquare();
    // A 1x1 unit soft white disc.
    static Sprite* SoftCircle();
};

}  // namespace platform
