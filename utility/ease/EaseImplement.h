#pragma once
// Robert Penner's easing equations in their classic (t, b, c, d) form: t elapsed time, b start
// value, c total change, d duration; the result is the eased value. Not clamped: t outside
// 0..d extrapolates. Arithmetic is single precision; powers and trigonometry are evaluated in
// double and narrowed, so results match the equations as they are usually shipped.
namespace QuokilGames {

struct EaseImplement {
    static float LinearEaseNone(float t, float b, float c, float d);
    static float LinearEaseIn(float t, float b, float c, float d);
    static float LinearEaseOut(float t, float b, float c, float d);
    static float LinearEaseInOut(float t, float b, float c, float d);

    static float QuadEaseIn(float t, float b, float c, float d);
    static float QuadEaseOut(float t, float b, float c, float d);
    static float QuadEaseInOut(float t, float b, float c, float d);
    static float CubicEaseIn(float t, float b, float c, float d);
    static float CubicEaseOut(float t, float b, float c, float d);
    static float CubicEaseInOut(float t, float b, float c, float d);
    static float QuartEaseIn(float t, float b, float c, float d);
    static float QuartEaseOut(float t, float b, float c, float d);
    static float QuartEaseInOut(float t, float b, float c, float d);
    static float QuintEaseIn(float t, float b, float c, float d);
    static float QuintEaseOut(float t, float b, float c, float d);
    static float QuintEaseInOut(float t, float b, float c, float d);
    // Strong is the same degree-5 curve as Quint.
    static float StrongEaseIn(float t, float b, float c, float d);
    static float StrongEaseOut(float t, float b, float c, float d);
    static float StrongEaseInOut(float t, float b, float c, float d);

    static float SineEaseIn(float t, float b, float c, float d);
    static float SineEaseOut(float t, float b, float c, float d);
    static float SineEaseInOut(float t, float b, float c, float d);
    static float CircleEaseIn(float t, float b, float c, float d);
    static float CircleEaseOut(float t, float b, float c, float d);
    static float CircleEaseInOut(float t, float b, float c, float d);
    // Expo in ends at b + 0.999 c, not b + c: the classic equation's offset is kept.
    static float ExpoEaseIn(float t, float b, float c, float d);
    static float ExpoEaseOut(float t, float b, float c, float d);
    static float ExpoEaseInOut(float t, float b, float c, float d);

    static float BackEaseIn(float t, float b, float c, float d);
    static float BackEaseOut(float t, float b, float c, float d);
    static float BackEaseInOut(float t, float b, float c, float d);
    static float BackEaseInFull(float t, float b, float c, float d, float s);
    static float BackEaseOutFull(float t, float b, float c, float d, float s);
    static float BackEaseInOutFull(float t, float b, float c, float d, float s);

    static float BounceEaseIn(float t, float b, float c, float d);
    static float BounceEaseOut(float t, float b, float c, float d);
    static float BounceEaseInOut(float t, float b, float c, float d);

    // a = 0 and p = 0 let the equation choose amplitude and period.
    static float ElasticEaseIn(float t, float b, float c, float d);
    static float ElasticEaseOut(float t, float b, float c, float d);
    static float ElasticEaseInOut(float t, float b, float c, float d);
    static float ElasticEaseInFull(float t, float b, float c, float d, float a, float p);
    static float ElasticEaseOutFull(float t, float b, float c, float d, float a, float p);
    static float ElasticEaseInOutFull(float t, float b, float c, float d, float a, float p);

    static constexpr float kBackOvershoot = 1.70158f;
};

}  // namespace QuokilGames
