/*
 * The structs hold nothing but their own components, and their arithmetic operators return new
 * values. The scalar helpers come first because the rest builds on them: the vector and colour
 * Lerp functions clamp their fraction through Mathf::Clamp01, while the LerpUnclamped ones let it
 * run below 0 or past 1. Vector2 and Vector3 convert into each other implicitly, and matrices are
 * built from vectors and quaternions. The == operators compare components exactly;
 * Mathf::Approximately is the tolerant test, for scalars.
 */
#pragma once
// Small value types of the engine: vectors, quaternions, colours, matrices, rectangles and
// the scalar helpers the game is written against. Angles are in degrees at the API surface.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    static constexpr float Epsilon = 1.401298e-45f;
    static constexpr float Infinity = HUGE_VALF;

    // A NaN fails both comparisons and is returned unchanged, so clamping does not filter it out.
    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // The fraction of the remaining distance an eased approach with rate r covers in a step of dt
    // seconds: value += (target - value) * ApproachFactor(r, dt). The rate is the share left after
    // a 60th of a second, so two steps of dt cover the same as one of 2 dt.
    static float ApproachFactor(float rate, float dt) {
        // With rate 0.9, a step of 1/60 s covers 1 - 0.9 = 0.1 of the distance and a step of 1/30
        // s covers 1 - 0.81 = 0.19, the same as two short steps. A dt of 0 gives 0, so nothing
        // moves while time stands still.
        return Clamp01(1.0f - std::pow(rate, 60.0f * dt));
    }
    // Also works with a above b: InverseLerp(10, 0, 7.5) is -2.5 / -10 = 0.25. Equal ends give 0
    // instead of a division by zero.
    static float InverseLerp(float a, float b, float v) {
        return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
    }
    // Returns target itself once it is within reach, so repeated calls land on it exactly and do
    // not oscillate around it. A negative maxDelta moves away from the target.
    static float MoveTowards(float cur, float target, float maxDelta) {
        if (std::fabs(target - cur) <= maxDelta) return target;
        return cur + (target > cur ? maxDelta : -maxDelta);
    }
    // The floor makes negative input wrap upwards: Repeat(-30, 360) is -30 + 1 * 360 = 330, where
    // fmod would give -30. The clamp catches rounding that would push the result just outside
    // 0..length. The length must be positive.
    static float Repeat(float t, float length) {
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    // Folds a sawtooth of twice the length into a triangle wave. With length 3, t = 4 stays 4
    // after Repeat and gives 3 - |4 - 3| = 2, on the way back down.
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }
    // The shortest signed turn, above -180 and up to 180. From 350 to 10 the difference of -340
    // wraps to 20; from 10 to 350 it wraps to 340 and becomes -20. A half turn comes out as +180.
    static float DeltaAngle(float current, float target) {
        float d = Repeat(target - current, 360.0f);
        return d > 180.0f ? d - 360.0f : d;
    }
    // The result is not wrapped back into 0..360: LerpAngle(350, 10, 1) is 350 + 20 = 370.
    static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
    // The tolerance grows with the larger operand, about one part in a million. The Epsilon term
    // keeps it above zero when both values are 0; without it the strict < would call 0 and 0
    // different.
    static bool Approximately(float a, float b) {
        return std::fabs(b - a) <
               std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }
    // Zero counts as positive, so the result is 1 or -1 and is never 0.
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    // The floor comes before the cast because a cast alone truncates towards zero: -1.5 becomes -2
    // here, not -1. The value must fit in an int.
    static int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }
    static int CeilToInt(float f) { return static_cast<int>(std::ceil(f)); }
    // Rounds halves to even, as the engine convention does.
    static int RoundToInt(float f) { return static_cast<int>(std::nearbyint(f)); }
    // Follows the current floating-point rounding mode, whose default sends halves to even: 0.5
    // gives 0, 1.5 gives 2 and 2.5 gives 2.
    static float Round(float f) { return std::nearbyint(f); }
    // Here t is the fraction of the way, not a position between from and to as in the shader
    // function of the same name. The curve 3t^2 - 2t^3 is flat at both ends: t = 0.25 becomes
    // 0.1875 - 0.03125 = 0.15625.
    static float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }
    // Classic gradient noise over the plane, mapped to 0..1. Deterministic, not seeded.
    static float PerlinNoise(float x, float y);
};

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    float magnitude() const { return std::sqrt(x * x + y * y); }
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    // A vector of length 1e-5 or less gives the zero vector, which avoids dividing by almost
    // nothing. Callers that need a unit length must handle that case.
    Vector2 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector2(x / m, y / m) : Vector2();
    }
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact comparison per component, so values that went through different arithmetic may differ
    // in the last bit.
    constexpr bool operator==(const Vector2&) const = default;

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return a + (b - a) * t;
    }
    static Vector2 MoveTowards(Vector2 cur, Vector2 target, float maxDelta) {
        Vector2 d = target - cur;
        float m = d.magnitude();
        // The m == 0 test matters when maxDelta is negative: the first test then fails for a zero
        // distance and d / m would divide by zero. From (0, 0) towards (3, 4) with maxDelta 1, m
        // is 5 and the step is (0.6, 0.8).
        return (m <= maxDelta || m == 0.0f) ? target : cur + d / m * maxDelta;
    }
    // Multiplies component by component; the * operator takes only a scalar, so the two products
    // cannot be confused.
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 left() { return {-1, 0}; }
    static constexpr Vector2 right() { return {1, 0}; }
};
constexpr Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    // Both this constructor and the conversion below are implicit, so 2D and 3D values mix freely.
    // A Vector3 that passes through a Vector2 loses its z, which comes back as 0.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}
    constexpr operator Vector2() const { return {x, y}; }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    // Same threshold as Vector2: a length of 1e-5 or less yields zero instead of a unit vector.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector3(x / m, y / m, z / m) : Vector3();
    }
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;
    // The index is not checked: anything other than 0 or 1 selects z.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The operand order sets the sign: Cross(right(), up()) is (0, 0, 1), which is forward(), and
    // swapping the two gives back(). Parallel vectors give zero.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return a + (b - a) * t;
    }
    // Lands exactly on target when it is within maxDelta; the zero-distance test guards the
    // division just as in the Vector2 version.
    static Vector3 MoveTowards(Vector3 cur, Vector3 target, float maxDelta) {
        Vector3 d = target - cur;
        float m = d.magnitude();
        return (m <= maxDelta || m == 0.0f) ? target : cur + d / m * maxDelta;
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
};
constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Vector4&) const = default;
};

// Rotation as a unit quaternion. Euler angles are degrees, applied z first, then x, then y
// (the convention of the common component engines).
struct Quaternion {
    // The default w of 1 makes a default-constructed value the identity rotation, which identity()
    // and the matrix helpers below rely on.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {}; }
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    static Quaternion AngleAxis(float deg, Vector3 axis);
    static Quaternion Inverse(Quaternion q);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    // For unit quaternions, 1 and -1 both mean the same rotation, because q and -q turn a vector
    // alike.
    static float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Angle(Quaternion a, Quaternion b);
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    Quaternion normalized() const;
    Vector3 eulerAngles() const;

    // The Hamilton product, which is not commutative: (1, 0, 0, 0) * (0, 1, 0, 0) gives (0, 0, 1,
    // 0), while the reverse order gives (0, 0, -1, 0). Swapping operands therefore changes the
    // combined rotation.
    Quaternion operator*(Quaternion o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vector3 operator*(Vector3 v) const;
    // Compares components, not rotations, so q and -q are unequal although they describe the same
    // turn.
    constexpr bool operator==(const Quaternion&) const = default;
};

struct Color {
    // Defaults to opaque black, unlike clear(), whose alpha is 0.
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Scales alpha along with the colour and clamps nothing: white() * 0.5f is half transparent,
    // and larger factors leave the 0..1 range. Code that should only dim a colour has to restore a
    // afterwards.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    constexpr bool operator==(const Color&) const = default;
    // The index is unchecked; anything other than 0, 1 or 2 selects alpha.
    float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    // A weighted brightness in which green counts most. The weights add up to 1, so white gives 1
    // and pure green 0.587; alpha plays no part.
    float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }

    static Color Lerp(Color a, Color b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static constexpr Color LerpUnclamped(Color a, Color b, float t) { return a + (b - a) * t; }
    // h, s, v in 0..1. hdr=false clamps the result to 0..1.
    static Color HSVToRGB(float h, float s, float v, bool hdr = true);
    // Writes its result through the three references; alpha has no output, so callers that need it
    // must carry it over themselves.
    static void RGBToHSV(Color c, float& h, float& s, float& v);

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    // Not the pure (1, 1, 0): comparing against a colour built from those numbers fails.
    static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color cyan() { return {0, 1, 1, 1}; }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
};
constexpr Color operator*(float s, Color c) {
    return c * s;
}

struct Rect {
    // x and y are the minimum corner, as long as width and height are not negative.
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Half-open: the minimum edges are inside and the maximum edges outside. A point at x = 10
    // therefore belongs to a rectangle spanning 10..20 and not to its neighbour spanning 0..10.
    // Zero or negative sizes contain nothing.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    // The parameter is a true distance only while direction has unit length, which nothing here
    // enforces.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Column-major 4x4 matrix (m[column * 4 + row]), as GL expects it.
struct Matrix4x4 {
    // Starts as the identity, so a default-constructed matrix leaves points unchanged.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Takes row first although storage runs by column: (0, 3) reads m[12], the first entry of the
    // last column. Indices are not checked.
    float& operator()(int row, int col) { return m[col * 4 + row]; }
    float operator()(int row, int col) const { return m[col * 4 + row]; }
    static Matrix4x4 identity() { return {}; }
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
    // The empty braces stand for a default Quaternion, the identity, so no rotation enters the
    // result.
    static Matrix4x4 Translate(Vector3 t) { return TRS(t, {}, Vector3::one()); }
    static Matrix4x4 Scale(Vector3 s) { return TRS({}, {}, s); }
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar);
    static Matrix4x4 Perspective(float fovDeg, float aspect, float zNear, float zFar);
    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const;     // with perspective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const;  // affine
    Vector3 MultiplyVector(Vector3 v) const;
    Vector4 operator*(Vector4 v) const;
    Matrix4x4 inverse() const;
};

}  // namespace platform
