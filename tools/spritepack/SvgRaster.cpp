/*
 * Fills an Image with straight-alpha RGBA, either from SVG text or from a formula over pixel
 * coordinates. The SVG path fills in template text, lets librsvg draw onto a cairo surface and
 * converts the result pixel by pixel. Both report failure by returning false with error set, so
 * callers should read out only after true.
 */
#include "tools/spritepack/SvgRaster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>

namespace tools {

bool RasteriseSvg(const std::string& svgText, const std::map<std::string, std::string>& vars,
                  int width, int height, Image& out, std::string& error) {
    std::string text = svgText;
    for (const auto& [k, v] : vars) {
        const std::string key = "{{" + k + "}}";
        // The search resumes after the inserted value, so a value that contains its own key is not
        // expanded again and the loop ends.
        for (size_t p = text.find(key); p != std::string::npos; p = text.find(key, p + v.size()))
            text.replace(p, key.size(), v);
    }
    // Literal double braces in the drawing or in a value trip this too, not just a missing
    // variable.
    if (text.find("{{") != std::string::npos) {
        error = "unfilled template variable near \"" + text.substr(text.find("{{"), 20) + "\"";
        return false;
    }
    GError* gerr = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &gerr);
    if (!handle) {
        error = std::string("SVG does not parse: ") + (gerr ? gerr->message : "unknown error");
        if (gerr) g_error_free(gerr);
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0.0, 0.0, double(width), double(height)};
    const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &gerr);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!ok) {
        error = std::string("SVG does not render: ") + (gerr ? gerr->message : "unknown error");
        if (gerr) g_error_free(gerr);
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // The stride is in bytes and may exceed width * 4, so source rows step by it while out stays
    // tightly packed.
    const int stride = cairo_image_surface_get_stride(surface);
    out.width = width;
    out.height = height;
    out.rgba.resize(size_t(width) * size_t(height) * 4);
    // Cairo holds premultiplied native-endian ARGB; the atlas wants straight RGBA.
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x) {
            const uint32_t px = row[x];
            const int a = int(px >> 24), r = int((px >> 16) & 255), g = int((px >> 8) & 255),
                      b = int(px & 255);
            uint8_t* d = &out.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            if (a == 0) {
                d[0] = d[1] = d[2] = d[3] = 0;
            } else {
                // Undoes the premultiply with rounding: r 64 at a 128 gives (16320 + 64) / 128 =
                // 128.
                d[0] = uint8_t(std::min(255, (r * 255 + a / 2) / a));
                d[1] = uint8_t(std::min(255, (g * 255 + a / 2) / a));
                d[2] = uint8_t(std::min(255, (b * 255 + a / 2) / a));
                d[3] = uint8_t(a);
            }
        }
    }
    cairo_surface_destroy(surface);
    return true;
}

bool ProceduralSprite(const std::string& kind, int width, int height, Image& out,
                      std::string& error) {
    out.width = width;
    out.height = height;
    // Colour stays white and only alpha changes below, so clear pixels don't darken an edge under
    // filtering.
    out.rgba.assign(size_t(width) * size_t(height) * 4, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixel centres map into -1..1: at width 4, x = 0 gives -0.75 and x = 3 gives 0.75. In
            // a non-square sprite the round shapes become ellipses.
            const float u = (x + 0.5f) / width * 2.0f - 1.0f, v = (y + 0.5f) / height * 2.0f - 1.0f;
            const float r = std::sqrt(u * u + v * v);
            float a;
            if (kind == "white")
                a = 1.0f;
            else if (kind == "glow")
                a = std::exp(-r * r * 5.0f) * std::clamp((1.0f - r) * 6.0f, 0.0f, 1.0f);
            else if (kind == "soft") {
                float t = std::clamp(1.0f - r, 0.0f, 1.0f);
                a = t * t * (3.0f - 2.0f * t);
            } else if (kind == "gradient")
                a = (y + 0.5f) / height;
            else if (kind == "ring") {
                float d = std::fabs(r - 0.8f);
                // At r = 0.8 the two terms add to 1.35, hence the min. The last factor fades from
                // r = 0.95 to zero at r = 1, so the halo ends before the sprite's border.
                a = std::exp(-d * d * 400.0f) + 0.35f * std::exp(-d * d * 40.0f);
                a = std::min(a, 1.0f) * std::clamp((1.0f - r) * 20.0f, 0.0f, 1.0f);
            } else {
                error = "unknown procedural sprite \"" + kind + "\"";
                return false;
            }
            out.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] =
                uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
        }
    }
    return true;
}

}  // namespace tools
