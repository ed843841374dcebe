/*
 * Implements the vector, angle and rotation helpers on top of glm. Angles come in and go out in
 * degrees and are turned into radians just around the trigonometric calls. Much of the code guards
 * degenerate input, such as zero vectors, parallel directions and cosines rounded past 1, which
 * would otherwise give NaN or a division by zero.
 */
#include "engine/core/math.h"

#include <glm/gtc/quaternion.hpp>

namespace engine {

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = Math::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Bounds Bounds::Transformed(const Mat4& m) const {
    Vec3 c = Vec3(m * Vec4(center, 1.0f));
    Vec3 e{0, 0, 0};
    // Each new half size sums the absolute shares of the three old axes. A box with extents 1, 1,
    // 1 turned 45 degrees about z gets 0.707 + 0.707 = 1.414 in x and y.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) e[row] += std::fabs(m[col][row]) * extents[col];
    return {c, e};
}

namespace Math {

float DeltaAngle(float current, float target) {
    // From 350 to 10 the difference of -340 repeats to 20; from 10 to 350 it is 340, which becomes
    // -20.
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // The step is not wrapped: from 350 towards 20 with a maxDelta of 15 the result is 365.
    return MoveTowards(current, current + d, maxDelta);
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
Vec2 Lerp(const Vec2& a, const Vec2& b, float t) { return a + (b - a) * Clamp01(t); }

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    Vec3 d = target - current;
    float len = glm::length(d);
    // The zero test matters when maxDistance is negative, where the division below would otherwise
    // be by zero.
    if (len <= maxDistance || len == 0.0f) return target;
    return current + d / len * maxDistance;
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
    float len = glm::length(v);
    if (len > maxLength && len > 0.0f) return v / len * maxLength;
    return v;
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& n) {
    // Dividing by the squared length means n need not be a unit vector.
    float sq = glm::dot(n, n);
    if (sq < 1e-12f) return v;
    return v - n * (glm::dot(v, n) / sq);
}

Vec3 Normalized(const Vec3& v) {
    float len = glm::length(v);
    return len > 1e-12f ? v / len : Vec3{0, 0, 0};
}

float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

float Angle(const Vec3& from, const Vec3& to) {
    float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos returns NaN.
    return std::acos(Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)) * Rad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    float a = Angle(from, to);
    // Positive when the cross product points along the axis: Right to Up about Forward gives +90.
    return glm::dot(axis, glm::cross(from, to)) < 0 ? -a : a;
}

Quat AngleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(degrees * Deg2Rad, Normalized(axis)); }

Quat Euler(const Vec3& d) {
    // yaw (y) * pitch (x) * roll (z): roll applied first.
    return AngleAxis(d.y, Up) * AngleAxis(d.x, Right) * AngleAxis(d.z, Forward);
}

static float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // Adding 360 to a tiny negative value can round to exactly 360, which has to read as 0.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vec3 EulerAngles(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    // Rotation matrix of R = Ry * Rx * Rz; m[col][row] in glm.
    Mat4 m = glm::mat4_cast(q);
    // For R = Ry Rx Rz: R[1][2] (row 2? ) -> use the standard derivation on rows/cols:
    // r21 (row 1, col 2) = -sin(x)
    float r12 = m[2][1];  // row 1, column 2
    float sx = -r12;
    sx = Clamp(sx, -1.0f, 1.0f);
    float x, y, z;
    if (std::fabs(sx) < 0.9999999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);  // r02, r22
        z = std::atan2(m[0][1], m[1][1]);  // r10, r11
    } else {
        // Gimbal lock: fold roll into yaw.
        x = sx > 0 ? PI / 2 : -PI / 2;
        // At a pitch of 90 degrees either way, yaw and roll turn about the same line, so just
        // their combination can be recovered.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = Normalized(forward);
    if (glm::dot(f, f) < 1e-12f) return Quat{1, 0, 0, 0};
    Vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-12f) {
        // Forward parallel to up: any right perpendicular to forward will do.
        r = glm::cross(std::fabs(f.y) < 0.9f ? Up : Forward, f);
    }
    r = Normalized(r);
    // This order keeps the basis right-handed (z cross x = y), as quat_cast needs a pure rotation.
    Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return d > 0.9999999f ? 0.0f : 2.0f * std::acos(Clamp(d, 0.0f, 1.0f)) * Rad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees between them and maxDegrees 30, t is 1/3; the cap at 1 prevents
    // overshooting.
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = Normalized(from), b = Normalized(to);
    float d = glm::dot(a, b);
    if (d >= 1.0f - 1e-6f) return Quat{1, 0, 0, 0};
    // Opposite vectors have no cross product to turn about, so a half turn about a perpendicular
    // axis is used, built from Up when a lies along Right.
    if (d <= -1.0f + 1e-6f) {
        Vec3 axis = glm::cross(Right, a);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Up, a);
        return glm::angleAxis(PI, Normalized(axis));
    }
    Vec3 c = glm::cross(a, b);
    // s is twice the cosine of the half angle. For perpendicular vectors d = 0, s = 1.414 and w =
    // 0.707.
    float s = std::sqrt((1.0f + d) * 2.0f);
    return glm::normalize(Quat{s * 0.5f, c.x / s, c.y / s, c.z / s});
}

}  // namespace Math
}  // namespace engine
