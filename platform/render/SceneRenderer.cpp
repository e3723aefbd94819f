#include "platform/render/SceneRenderer.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/PostEffects.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"

namespace platform {

bool Image::WritePng(const std::string& path) const {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        Debug::LogError("screenshot: no frame to write to '" + path + "'");
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Debug::LogError("screenshot: cannot write '" + path + "'");
        return false;
    }
    return true;
}

TargetId PostEffectPass::Temp(int w, int h) {
    w = std::max(1, w), h = std::max(1, h);
    auto key = std::make_pair(w, h);
    TargetId t;
    auto it = pool_->find(key);
    if (it != pool_->end()) {
        t = it->second;
        pool_->erase(it);
    } else {
        t = device.CreateTarget(w, h);
    }
    taken_.emplace_back(key, t);
    return t;
}

void PostEffectPass::Blit(TargetId target, int w, int h, DeviceProgram program, BlendMode blend,
                          TextureId t0, TextureId t1, DeviceUniforms u) {
    device.SetTarget(target, {0, 0, w, h});
    u.screen = {static_cast<float>(w), static_cast<float>(h), 1.0f / w, 1.0f / h};
    device.DrawFullscreen(program, blend, t0, t1, u);
}

TextureId PostEffectPass::frameTexture() {
    if (TextureId t = device.TargetTexture(frame_)) return t;
    if (!copied_) {
        device.SetTarget(0, {0, 0, width_, height_});
        device.CopyToTexture({0, 0, width_, height_}, copy_);
        copied_ = true;
    }
    return copy_;
}

Bloom::Plan Bloom::PlanFor(int frameWidth, int frameHeight) const {
    // The bright part is taken at a quarter (Cheap) or half (High) of the resolution, as its
    // quality says, and blurred on as coarse a grid as the glow's width allows: the blur's
    // standard deviation stays at least two pixels of the grid it runs on, so a bilinear
    // upsample of it is as smooth as the finer blur would be, for a fraction of the fill.
    Plan p;
    p.div = quality == BloomQuality::High ? 2 : 4;
    p.iterations = std::clamp(blurIterations, 1, 8);
    float spread = std::max(0.0f, blurSize);
    float variance = 0;  // of the blur, in pixels of the quality's grid (each pass: ~1.6 taps)
    for (int i = 0; i < p.iterations; ++i) {
        float s = 1.6f * spread * (1.0f + i * 0.5f);
        variance += s * s;
    }
    float sigma = p.div * std::sqrt(variance);  // in frame pixels
    p.grid = p.div;
    while (p.grid < 16 && sigma >= 2.0f * (p.grid * 2) && frameWidth / (p.grid * 2) >= 8 &&
           frameHeight / (p.grid * 2) >= 8)
        p.grid *= 2;
    return p;
}

void Bloom::Render(PostEffectPass& pass) {
    const Plan plan = PlanFor(pass.width(), pass.height());
    const int div = plan.div, grid = plan.grid, iterations = plan.iterations;
    const float spread = std::max(0.0f, blurSize);
    RenderDevice& d = pass.device;
    int bw = std::max(1, pass.width() / div), bh = std::max(1, pass.height() / div);
    TargetId a = pass.Temp(bw, bh);
    DeviceUniforms u;
    // Four bilinear taps cover the block of frame pixels behind each texel, so no bright pixel
    // is skipped; the threshold applies on the quality's own grid.
    u.params = {Mathf::Clamp01(threshold), div / 4.0f, 0, 0};
    pass.Blit(a, bw, bh, DeviceProgram::BloomPrefilter, BlendMode::Opaque, pass.frameTexture(), 0,
              u);
    // Halving the grid averages two by two texels: one bilinear tap between them.
    for (int g = div * 2; g <= grid; g *= 2) {
        int w2 = std::max(1, pass.width() / g), h2 = std::max(1, pass.height() / g);
        TargetId half = pass.Temp(w2, h2);
        pass.Blit(half, w2, h2, DeviceProgram::Copy, BlendMode::Opaque, d.TargetTexture(a), 0,
                  DeviceUniforms{});
        a = half, bw = w2, bh = h2;
    }
    TargetId b = pass.Temp(bw, bh);
    float scale = static_cast<float>(div) / grid;
    for (int i = 0; i < iterations; ++i) {
        float step = spread * (1.0f + i * 0.5f) * scale;
        u.params = {step / bw, 0, 1, 0};
        pass.Blit(b, bw, bh, DeviceProgram::Blur, BlendMode::Opaque, d.TargetTexture(a), 0, u);
        u.params = {0, step / bh, 1, 0};
        pass.Blit(a, bw, bh, DeviceProgram::Blur, BlendMode::Opaque, d.TargetTexture(b), 0, u);
    }
    float k = std::max(0.0f, intensity);
    if (pass.outputIsFrame()) {
        // blended onto the frame in place: one full-resolution pass
        u = DeviceUniforms{};
        u.color = {k, k, k, 1};
        pass.Blit(
            pass.frame(), pass.width(), pass.height(), DeviceProgram::Copy,
            screenBlendMode == BloomScreenBlendMode::Screen ? BlendMode::Screen : BlendMode::Add,
            d.TargetTexture(a), 0, u);
    } else {
        // frame + glow written to the window: the effect and presenting in one pass
        u = DeviceUniforms{};
        u.params = {k, screenBlendMode == BloomScreenBlendMode::Screen ? 1.0f : 0.0f, 0, 0};
        pass.Blit(pass.output(), pass.outputWidth(), pass.outputHeight(),
                  DeviceProgram::BloomComposite, BlendMode::Opaque, pass.frameTexture(),
                  d.TargetTexture(a), u);
    }
}

void Blur::Render(PostEffectPass& pass) {
    int bw = std::max(1, pass.width() / 2), bh = std::max(1, pass.height() / 2);
    RenderDevice& d = pass.device;
    TargetId a = pass.Temp(bw, bh), b = pass.Temp(bw, bh);
    DeviceUniforms u;
    pass.Blit(a, bw, bh, DeviceProgram::Copy, BlendMode::Opaque, pass.frameTexture(), 0, u);
    int n = std::clamp(iterations, 0, 10);
    for (int i = 0; i < n; ++i) {
        float spread = 1.0f + std::max(0.0f, blurSpread) * i;
        u.params = {spread / bw, 0, 1, 0};
        pass.Blit(b, bw, bh, DeviceProgram::Blur, BlendMode::Opaque, d.TargetTexture(a), 0, u);
        u.params = {0, spread / bh, 1, 0};
        pass.Blit(a, bw, bh, DeviceProgram::Blur, BlendMode::Opaque, d.TargetTexture(b), 0, u);
    }
    u = DeviceUniforms{};
    pass.Blit(pass.output(), pass.outputWidth(), pass.outputHeight(), DeviceProgram::Copy,
              BlendMode::Opaque, d.TargetTexture(a), 0, u);
}

SceneRenderer::SceneRenderer(RenderDevice& device) : device_(device) {}

SceneRenderer::~SceneRenderer() {
    for (TargetId t : {frame_, capture_})
        if (t) device_.DestroyTarget(t);
    for (TextureId t : {windowCopy_, last_})
        if (t) device_.DestroyTexture(t);
    for (auto& [k, t] : pool_) device_.DestroyTarget(t);
    if (grab_) device_.DestroyTexture(grab_);
}

TextureId SceneRenderer::EnsureTexture(TextureId& tex, int& w, int& h, int wantW, int wantH) {
    if (!tex || w != wantW || h != wantH) {
        if (tex) device_.DestroyTexture(tex);
        tex = device_.CreateTexture(wantW, wantH, TextureFormat::RGBA8, nullptr,
                                    FilterMode::Bilinear, TextureWrapMode::Clamp);
        w = wantW, h = wantH;
    }
    return tex;
}

void SceneRenderer::EnsureTargets(int w, int h) {
    // The frame target is kept while unused so that effects switched on and off do not
    // reallocate it every frame.
    if (!frame_ || frameW_ != w || frameH_ != h) {
        if (frame_) device_.DestroyTarget(frame_);
        frame_ = device_.CreateTarget(w, h);
        frameW_ = w, frameH_ = h;
    }
    rw_ = w, rh_ = h;
}

namespace {
void FillUniforms(const Material& m, DeviceUniforms& u) {
    static const int kTint = Shader::PropertyToID("_TintColor"),
                     kCutoff = Shader::PropertyToID("_Cutoff"),
                     kG1 = Shader::PropertyToID("_gColor1"), kG2 = Shader::PropertyToID("_gColor2"),
                     kIntensity = Shader::PropertyToID("_IntensityAndScrolling");
    u.color = m.GetVector(Material::kColor());
    if (!m.HasProperty(Material::kColor())) u.color = {1, 1, 1, 1};
    switch (m.shader()->program()) {
        case DeviceProgram::Additive:
            u.tint = m.GetVector(kTint);
            break;
        case DeviceProgram::Cutoff:
            u.params = {m.GetFloat(kCutoff), 0, 0, 0};
            break;
        case DeviceProgram::Gradient:
            u.color1 = m.GetVector(kG1);
            u.color2 = m.GetVector(kG2);
            break;
        case DeviceProgram::Distortion:
            u.params = m.GetVector(kIntensity);
            break;
        default:
            break;
    }
    Vector2 s = m.GetTextureScale(Material::kMainTex()),
            o = m.GetTextureOffset(Material::kMainTex());
    u.mainTexST = {s.x, s.y, o.x, o.y};
}
}  // namespace

bool SceneRenderer::LeavesFrameAlone(DeviceProgram p, BlendMode b, const DeviceUniforms& u) {
    if (b == BlendMode::Invert)
        return p == DeviceProgram::Invert && u.color.x == 0 && u.color.y == 0 && u.color.z == 0 &&
               u.color.w == 0;
    // Alpha and additive blends weigh the source by its alpha: none, no change.
    if (b != BlendMode::Alpha && b != BlendMode::Additive) return false;
    switch (p) {
        case DeviceProgram::Sprite:
        case DeviceProgram::Cutoff:
        case DeviceProgram::Text:
        case DeviceProgram::Invert:
            return u.color.w == 0;
        case DeviceProgram::Additive:
            return u.tint.w == 0;
        case DeviceProgram::Gradient:
            return u.color1.w == 0 && u.color2.w == 0;
        default:
            return false;
    }
}

bool SceneRenderer::ScreenBounds(uint32_t firstIndex, uint32_t indexCount, const Matrix4x4& vpm,
                                 DeviceRect vp, float reach, DeviceRect& out) const {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    const auto& idx = sink_->indices();
    const auto& verts = sink_->vertices();
    for (uint32_t i = firstIndex; i < firstIndex + indexCount; ++i) {
        const Vertex& v = verts[idx[i]];
        Vector4 c = vpm * Vector4(v.x, v.y, v.z, 1);
        if (c.w <= 1e-6f) return false;  // behind a perspective camera: no simple bounds
        float px = vp.x + (c.x / c.w * 0.5f + 0.5f) * vp.width,
              py = vp.y + (c.y / c.w * 0.5f + 0.5f) * vp.height;
        x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
    }
    // plus a pixel each side for bilinear filtering
    float rx = reach * vp.width + 2, ry = reach * vp.height + 2;
    int ix0 = std::max(vp.x, static_cast<int>(std::floor(x0 - rx)));
    int iy0 = std::max(vp.y, static_cast<int>(std::floor(y0 - ry)));
    int ix1 = std::min(vp.x + vp.width, static_cast<int>(std::ceil(x1 + rx)));
    int iy1 = std::min(vp.y + vp.height, static_cast<int>(std::ceil(y1 + ry)));
    if (ix1 <= ix0 || iy1 <= iy0) return false;
    out = {ix0, iy0, ix1 - ix0, iy1 - iy0};
    return true;
}

bool SceneRenderer::DrawsBefore(const Item& a, const Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    if (a.material != b.material) return a.material < b.material;
    if (a.texture != b.texture) return a.texture < b.texture;
    return a.seq < b.seq;
}

// From one frame to the next the drawing order rarely changes, so last frame's order is tried
// first and kept when it is still sorted. The order is total (no two renderers share a
// registration), so a sorted list is the one right answer whichever way it was found.
void SceneRenderer::SortInto(std::vector<Item>& items, std::vector<Item>& out,
                             std::vector<uint32_t>& order) {
    const size_t n = items.size();
    out.resize(n);
    if (order.size() == n) {
        bool sorted = true;
        for (size_t k = 0; k < n && sorted; ++k) {
            const uint32_t from = order[k];
            if (from >= n) {
                sorted = false;
                break;
            }
            out[k] = items[from];
            sorted = k == 0 || DrawsBefore(out[k - 1], out[k]);
        }
        if (sorted) return;
    }
    for (size_t i = 0; i < n; ++i) items[i].slot = static_cast<uint32_t>(i);
    std::copy(items.begin(), items.end(), out.begin());
    std::sort(out.begin(), out.end(), DrawsBefore);
    order.resize(n);
    for (size_t k = 0; k < n; ++k) order[k] = out[k].slot;
}

// Renderers that keep their geometry (sprites) and stand where they stood in last frame's
// order keep their place in the camera's geometry too: a changed one is written over its old
// place when it has the same size and state, and the first that cannot stay (another
// renderer, another size or state, one that writes anew each frame) and everything after it
// are written again. What comes out is what writing every renderer would give.
void SceneRenderer::GatherGeometry(CameraGeometry& cg, const Camera& cam) {
    GeometrySink& sink = cg.sink;
    std::vector<KeptItem>& kept = cg.kept;
    const size_t n = sorted_.size();
    Renderer::KeptGeometry g;
    size_t k = 0;
    for (; k < n && k < kept.size(); ++k) {
        KeptItem& ki = kept[k];
        Renderer* r = sorted_[k].renderer;
        if (ki.renderer != r || ki.version == 0 || !r->Keep(g)) break;
        if (g.version == ki.version) continue;
        if (g.material != ki.material || g.texture != ki.texture ||
            g.vertexCount != ki.vertexCount || g.indexCount != ki.indexCount)
            break;
        sink.WriteAt(ki.firstVertex, g.vertices, g.vertexCount, ki.firstIndex, g.indices,
                     g.indexCount);
        ki.version = g.version;
    }
    if (k < kept.size()) {
        sink.Truncate(kept[k].firstVertex, kept[k].firstIndex);
        kept.resize(k);
    }
    for (; k < n; ++k) {
        Renderer* r = sorted_[k].renderer;
        KeptItem ki;
        ki.renderer = r;
        ki.firstVertex = static_cast<uint32_t>(sink.vertices().size());
        ki.firstIndex = static_cast<uint32_t>(sink.indices().size());
        r->Emit(sink, cam);
        ki.vertexCount = static_cast<uint32_t>(sink.vertices().size()) - ki.firstVertex;
        ki.indexCount = static_cast<uint32_t>(sink.indices().size()) - ki.firstIndex;
        if (r->Keep(g)) ki.version = g.version, ki.material = g.material, ki.texture = g.texture;
        kept.push_back(ki);
    }
}

// The camera's geometry goes to the device in one write, each folded material colour
// multiplied into its stretch on the way (the kept geometry itself stays as renderers gave it).
void SceneRenderer::WriteGeometry() {
    const std::vector<Vertex>& src = sink_->vertices();
    const std::vector<uint32_t>& idx = sink_->indices();
    Vertex* v = nullptr;
    uint32_t* i = nullptr;
    if (!device_.BeginGeometry(src.size(), idx.size(), v, i)) return;
    uint32_t at = 0;
    for (const Fold& f : folds_) {
        std::copy(src.begin() + at, src.begin() + f.first, v + at);
        const Vector4 c = f.color;
        for (uint32_t k = f.first; k <= f.last; ++k) {
            Vertex x = src[k];
            x.r *= c.x, x.g *= c.y, x.b *= c.z, x.a *= c.w;
            if (f.untextured) x.u = x.v = kUntexturedUv;
            v[k] = x;
        }
        at = f.last + 1;
    }
    std::copy(src.begin() + at, src.end(), v + at);
    std::copy(idx.begin(), idx.end(), i);
    device_.EndGeometry();
}

void SceneRenderer::DrawCamera(Camera& cam, DeviceRect vp) {
    items_.clear();
    const Transform* ct = cam.transform();
    Vector3 camPos = ct->position(), fwd = ct->forward();
    for (Renderer* r : Renderer::Enabled()) {
        int layer = r->gameObject()->layer;
        if (layer < 0 || layer > 31 || !((cam.cullingMask >> layer) & 1u) || !r->HasContent())
            continue;
        float depth = Vector3::Dot(r->sortPoint() - camPos, fwd);
        items_.push_back({SortingLayer::GetLayerValue(r->sortingLayerID), r->sortingOrder, depth,
                          r->sharedMaterial()->id(), r->batchTexture(), r->registrationOrder(), r});
    }
    if (cameras_.size() > 16 && !cameras_.count(&cam)) cameras_.clear();  // cameras come and go
    CameraGeometry& cg = cameras_[&cam];
    SortInto(items_, sorted_, cg.order);
    GatherGeometry(cg, cam);
    sink_ = &cg.sink;
    if (sink_->batches().empty()) return;
    Matrix4x4 vpm = cam.projectionMatrix() * cam.worldToCameraMatrix();
    const std::vector<Draw>& draws = PlanDraws();
    WriteGeometry();
    DeviceUniforms u;
    for (const Draw& d : draws) {
        u = d.uniforms;
        u.viewProjection = vpm;
        u.time = {time_, 0, 0, 0};
        DrawCommand cmd;
        cmd.program = d.program;
        cmd.blend = d.blend;
        cmd.textures[0] = d.texture ? d.texture->DeviceId() : Texture::White()->DeviceId();
        if (d.readsFrame) {
            if (!grab_ || grabW_ != vp.width || grabH_ != vp.height) {
                if (grab_) device_.DestroyTexture(grab_);
                grab_ = device_.CreateTexture(vp.width, vp.height, TextureFormat::RGBA8, nullptr,
                                              FilterMode::Bilinear, TextureWrapMode::Clamp);
                grabW_ = vp.width, grabH_ = vp.height;
            }
            // Only the part of the frame the batch can read: its bounds on screen, widened by
            // the largest displacement (a tenth of the view per unit of strength).
            DeviceRect region = vp;
            float reach = 0.1f * std::sqrt(u.params.x * u.params.x + u.params.y * u.params.y);
            if (ScreenBounds(d.firstIndex, d.indexCount, vpm, vp, reach, region))
                device_.CopyToTexture(region, grab_, region.x - vp.x, region.y - vp.y);
            else
                device_.CopyToTexture(vp, grab_);
            cmd.textures[1] = grab_;
            u.screen = {static_cast<float>(vp.x), static_cast<float>(vp.y), 1.0f / vp.width,
                        1.0f / vp.height};
        }
        cmd.firstIndex = d.firstIndex;
        cmd.indexCount = d.indexCount;
        cmd.uniforms = &u;
        device_.Draw(cmd);
    }
}

// Batches break wherever the material or the texture changes, and most changes between
// neighbours in the sorted order are only of a colour (a material per role, each tinted by
// the colour cycle) or of the plain white texture. Each draw call costs the driver a state
// change and a submission, so neighbours that differ only so are drawn as one: the material's
// colour goes into the vertex colours (the shaders multiply the two, so the pixels are the
// same), and white geometry marks its texture coordinates so that the shaders read white
// whatever texture is bound.
const std::vector<SceneRenderer::Draw>& SceneRenderer::PlanDraws() {
    draws_.clear();
    folds_.clear();
    Texture* white = Texture::White().get();
    uint32_t foldedUpTo = 0;  // vertices below this have been through a fold
    for (const Batch& b : sink_->batches()) {
        if (b.indexCount == 0) continue;
        Material& m = *b.material;
        Draw d;
        FillUniforms(m, d.uniforms);
        d.program = m.shader()->program();
        d.blend = m.shader()->blend();
        // A batch that cannot change a pixel (an overlay faded out to nothing) is not drawn:
        // a full-screen blend costs as much as any other on a software rasteriser.
        if (LeavesFrameAlone(d.program, d.blend, d.uniforms)) continue;
        d.readsFrame = m.shader()->readsFrame();
        d.texture = b.texture == white ? nullptr : b.texture;
        d.firstIndex = b.firstIndex;
        d.indexCount = b.indexCount;
        // With white texels the cut-off test never fails and the texture's colour is white:
        // the plain sprite program draws the same.
        if (d.program == DeviceProgram::Cutoff && !d.texture && d.uniforms.params.x <= 1.0f)
            d.program = DeviceProgram::Sprite, d.uniforms.params = {};
        Vector4* fold = nullptr;
        if (!d.readsFrame) {
            if (d.program == DeviceProgram::Sprite || d.program == DeviceProgram::Text)
                fold = &d.uniforms.color;
            if (d.program == DeviceProgram::Additive) fold = &d.uniforms.tint;
        }
        const uint32_t lo = b.minVertex, hi = b.maxVertex;
        // Only vertices of this batch alone may change (never one a batch before it drew).
        if (fold && lo >= foldedUpTo) {
            const Vector4 c = *fold;
            const bool untextured = !d.texture && d.program != DeviceProgram::Text;
            // (a white material's colour changes no vertex)
            if (untextured || c.x != 1 || c.y != 1 || c.z != 1 || c.w != 1)
                folds_.push_back({lo, hi, c, untextured});
            foldedUpTo = hi + 1;
            *fold = {1, 1, 1, 1};
            if (untextured) d.uniforms.mainTexST = {1, 1, 0, 0};
            d.anyTexture = untextured;
            d.merges = true;
        }
        if (!draws_.empty()) {
            Draw& p = draws_.back();
            const bool textures = p.texture == d.texture || p.anyTexture || d.anyTexture;
            if (p.merges && d.merges && p.program == d.program && p.blend == d.blend && textures &&
                p.firstIndex + p.indexCount == d.firstIndex &&
                std::memcmp(&p.uniforms, &d.uniforms, sizeof(DeviceUniforms)) == 0) {
                p.indexCount += d.indexCount;
                if (p.anyTexture) p.texture = d.texture;
                p.anyTexture = p.anyTexture && d.anyTexture;
                continue;
            }
        }
        draws_.push_back(d);
    }
    return draws_;
}

std::vector<PostEffect*> SceneRenderer::EffectsOf(Camera& cam) {
    std::vector<PostEffect*> effects;
    for (auto& c : cam.gameObject()->components())
        if (auto* e = dynamic_cast<PostEffect*>(c.get()); e && e->IsEnabled()) effects.push_back(e);
    return effects;
}

void SceneRenderer::RunEffects(const std::vector<PostEffect*>& effects, TargetId frame,
                               bool finalToWindow) {
    PostEffectPass pass(device_);
    pass.width_ = rw_, pass.height_ = rh_, pass.frame_ = frame, pass.pool_ = &pool_;
    if (frame == 0 && !device_.TargetTexture(0))
        pass.copy_ = EnsureTexture(windowCopy_, windowCopyW_, windowCopyH_, rw_, rh_);
    for (size_t i = 0; i < effects.size(); ++i) {
        bool last = finalToWindow && i + 1 == effects.size();
        pass.output_ = last ? 0 : frame;
        pass.outW_ = last ? W_ : rw_;
        pass.outH_ = last ? H_ : rh_;
        pass.copied_ = false;
        effects[i]->Render(pass);
        for (auto& [k, t] : pass.taken_) pool_.emplace(k, t);
        pass.taken_.clear();
    }
}

void SceneRenderer::RenderFrame(bool keepLastFrame) {
    time_ = Time::time;
    device_.BeginFrame();
    W_ = std::max(1, device_.drawableWidth()), H_ = std::max(1, device_.drawableHeight());
    float scale = std::clamp(RenderSettings::resolutionScale, 0.1f, 1.0f);
    bool scaled = scale < 0.999f;
    int rw = scaled ? std::max(1, static_cast<int>(std::lround(W_ * scale))) : W_;
    int rh = scaled ? std::max(1, static_cast<int>(std::lround(H_ * scale))) : H_;

    struct Pass {
        Camera* cam;
        DeviceRect vp;
        std::vector<PostEffect*> effects;
    };
    std::vector<Pass> passes;
    int lastWithEffects = -1;
    for (Camera* cam : Camera::allCameras()) {
        const Rect& r = cam->rect;
        float x0 = std::clamp(r.x, 0.0f, 1.0f), y0 = std::clamp(r.y, 0.0f, 1.0f);
        float x1 = std::clamp(r.x + r.width, 0.0f, 1.0f),
              y1 = std::clamp(r.y + r.height, 0.0f, 1.0f);
        DeviceRect vp{static_cast<int>(std::lround(x0 * rw)),
                      static_cast<int>(std::lround(y0 * rh)), 0, 0};
        vp.width = static_cast<int>(std::lround(x1 * rw)) - vp.x;
        vp.height = static_cast<int>(std::lround(y1 * rh)) - vp.y;
        if (vp.width <= 0 || vp.height <= 0) continue;
        passes.push_back({cam, vp, EffectsOf(*cam)});
        if (!passes.back().effects.empty()) lastWithEffects = static_cast<int>(passes.size()) - 1;
    }
    // Cameras draw into an offscreen frame while something must read the frame (post
    // effects) or it is drawn below the window's resolution; the rest draw straight into the
    // window. The last effect writes into the window, so no separate copy presents the frame.
    // A window that can be read as a texture (headless) is itself the frame: effects read it
    // and blend their result in place, and no separate frame target is needed.
    bool windowIsFrame = !scaled && device_.TargetTexture(0) != 0;
    int offscreenUntil = windowIsFrame ? -1
                         : scaled      ? static_cast<int>(passes.size()) - 1
                                       : lastWithEffects;
    direct_ = windowIsFrame || (!scaled && lastWithEffects < 0);
    if (windowIsFrame)
        rw_ = rw, rh_ = rh;
    else
        EnsureTargets(rw, rh);
    // Start from black unless the first camera clears the whole frame anyway (a full-screen
    // clear is not free on a software rasteriser).
    bool firstClearsAll = !passes.empty() && passes[0].vp.x == 0 && passes[0].vp.y == 0 &&
                          passes[0].vp.width == rw && passes[0].vp.height == rh &&
                          (passes[0].cam->clearFlags == CameraClearFlags::SolidColor ||
                           passes[0].cam->clearFlags == CameraClearFlags::Skybox);
    if (!firstClearsAll) {
        device_.SetTarget(direct_ ? 0 : frame_, {0, 0, rw, rh});
        device_.Clear(Color::black());
    }
    for (int i = 0; i < static_cast<int>(passes.size()); ++i) {
        Pass& p = passes[static_cast<size_t>(i)];
        TargetId target = i <= offscreenUntil ? frame_ : 0;
        device_.SetTarget(target, p.vp);
        if (p.cam->clearFlags == CameraClearFlags::SolidColor ||
            p.cam->clearFlags == CameraClearFlags::Skybox)
            device_.Clear(p.cam->backgroundColor);
        DrawCamera(*p.cam, p.vp);
        if (!p.effects.empty())
            RunEffects(p.effects, windowIsFrame ? 0 : frame_, !scaled && i == lastWithEffects);
    }
    // A frame drawn below the size of a window nobody sees is scaled up only when it is read:
    // the copy would fill the whole window every frame, and the window's target need not exist.
    const bool scaleOnRead = scaled && !device_.windowShown();
    if (scaled && !scaleOnRead) {
        device_.SetTarget(0, {0, 0, W_, H_});
        DeviceUniforms u;
        device_.DrawFullscreen(DeviceProgram::Copy, BlendMode::Opaque,
                               device_.TargetTexture(frame_), 0, u);
    }
    lastKept_ = false;
    // An offscreen window's frame is a texture that outlasts the present: it is the kept frame
    // as it stands. A real window's is gone after the swap, so it is copied aside first.
    lastInFrame_ = keepLastFrame && scaleOnRead;
    lastInWindow_ = keepLastFrame && !scaleOnRead && device_.TargetTexture(0) != 0;
    if (keepLastFrame && !lastInWindow_ && !lastInFrame_) {
        device_.SetTarget(0, {0, 0, W_, H_});
        device_.CopyToTexture({0, 0, W_, H_}, EnsureTexture(last_, lastW_, lastH_, W_, H_));
    }
    lastKept_ = keepLastFrame;
    lastDrawCalls_ = device_.drawCallsThisFrame();
    device_.Present();
    hasFrame_ = lastKept_;
}

bool SceneRenderer::ReadLastFrame(Image& out) {
    if (!hasFrame_) return false;
    int W = W_, H = H_;
    if (!capture_ || captureW_ != W || captureH_ != H) {
        if (capture_) device_.DestroyTarget(capture_);
        capture_ = device_.CreateTarget(W, H);
        captureW_ = W, captureH_ = H;
    }
    device_.SetTarget(capture_, {0, 0, W, H});
    DeviceUniforms u;
    device_.DrawFullscreen(DeviceProgram::Copy, BlendMode::Opaque,
                           lastInFrame_    ? device_.TargetTexture(frame_)
                           : lastInWindow_ ? device_.TargetTexture(0)
                                           : last_,
                           0, u);
    std::vector<uint8_t> bottomUp(static_cast<size_t>(W) * H * 4);
    if (!device_.ReadPixels(capture_, {0, 0, W, H}, bottomUp.data())) return false;
    out.width = W, out.height = H;
    out.rgba.resize(bottomUp.size());
    for (int y = 0; y < H; ++y)
        std::copy_n(&bottomUp[static_cast<size_t>(H - 1 - y) * W * 4], W * 4,
                    &out.rgba[static_cast<size_t>(y) * W * 4]);
    return true;
}

}  // namespace platform
