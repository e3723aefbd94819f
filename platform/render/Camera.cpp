/*
 * Keeps the list of enabled cameras and converts points between world, viewport (0 to 1) and
 * screen pixels. Enabling adds a camera to the shared list with a rising order number, which
 * settles ties in drawing order and in the choice of main camera. The drawing matrices apply the
 * draw offset and draw size, while the point conversions use the camera's own placement; both take
 * their aspect from the clamped pixel rectangle.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace platform {

namespace {
std::vector<Camera*>& Live() {
    static std::vector<Camera*> v;
    return v;
}
uint64_t gOrder = 0;

// Camera placement without scale: the view is not stretched by the object's scale.
Matrix4x4 CameraToWorld(const Camera& c) {
    const Transform* t = c.transform();
    return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one());
}
}  // namespace

void Camera::OnEnable() {
    // A camera that is enabled again gets a new number, so it moves behind the others of equal
    // depth.
    order_ = ++gOrder;
    Live().push_back(this);
}
void Camera::OnDisable() {
    auto& v = Live();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out = Live();
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->order_ < b->order_;
    });
    return out;
}

Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : Live())
        if (c->CompareTag("MainCamera") && (!best || c->order_ < best->order_)) best = c;
    return best;
}

Rect Camera::pixelRect() const {
    // The edges are clamped rather than the width, so a rectangle partly off screen is cut: x
    // -0.25 with width 0.5 on an 800 pixel screen gives x 0 and width 200.
    float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f),
          y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
    float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}
int Camera::pixelWidth() const {
    return static_cast<int>(std::lround(pixelRect().width));
}
int Camera::pixelHeight() const {
    return static_cast<int>(std::lround(pixelRect().height));
}
float Camera::aspect() const {
    Rect r = pixelRect();
    // An empty viewport answers 1, which keeps the projections from dividing by zero.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    // The z flip comes after the inverse: it turns the transform's forward +z into the -z that GL
    // looks along.
    return Matrix4x4::Scale({1, 1, -1}) *
           Matrix4x4::TRS(t->position() + drawOffset, t->rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    float a = aspect();
    if (orthographic) {
        float s = drawOrthographicSize > 0.0f ? drawOrthographicSize : orthographicSize;
        return Matrix4x4::Ortho(-s * a, s * a, -s, s, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 c = CameraToWorld(*this).inverse().MultiplyPoint3x4(world);  // +z forward
    float a = aspect();
    if (orthographic) {
        float s = orthographicSize;
        // With size 5 and aspect 2, a point 5 units right of the centre gives (5 / 10 + 1) / 2 =
        // 0.75.
        return {(c.x / (s * a) + 1) * 0.5f, (c.y / s + 1) * 0.5f, c.z};
    }
    float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    // A point level with the camera has no projection; the tiny depth avoids the division by zero,
    // and the returned z stays 0.
    float z = c.z != 0 ? c.z : 1e-6f;
    return {(c.x / (z * t * a) + 1) * 0.5f, (c.y / (z * t) + 1) * 0.5f, c.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    Rect r = pixelRect();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f,
            r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    float a = aspect();
    float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
    Vector3 c;
    if (orthographic) {
        c = {nx * orthographicSize * a, ny * orthographicSize, v.z};
    } else {
        float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
        // The view widens with depth, so v.z scales x and y; at depth 0 every viewport point lands
        // on the camera itself.
        c = {nx * t * a * v.z, ny * t * v.z, v.z};
    }
    return CameraToWorld(*this).MultiplyPoint3x4(c);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(s));
}

Ray Camera::ViewportPointToRay(Vector3 v) const {
    if (orthographic) {
        // Orthographic rays are parallel and start on the near plane; perspective rays below start
        // at the camera and pass through the point at depth 1.
        Vector3 o = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
        return {o, transform()->forward().normalized()};
    }
    Vector3 o = transform()->position();
    Vector3 p = ViewportToWorldPoint({v.x, v.y, 1.0f});
    return {o, (p - o).normalized()};
}

Ray Camera::ScreenPointToRay(Vector3 s) const {
    return ViewportPointToRay(ScreenToViewportPoint(s));
}

}  // namespace platform
