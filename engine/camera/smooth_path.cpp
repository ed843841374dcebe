/*
 * Turns a path position in one of three units into a world placement. Segment picks the stretch
 * and the fraction within it, Point supplies the four control points, and LocalPoint and
 * LocalTangent evaluate the curve that the public methods move into world space. Distances come
 * from a cumulative table that RefreshDistances builds on demand from LocalPoint; ToPathUnits
 * searches it and FromPathUnits indexes it.
 */
#include "engine/camera/smooth_path.h"

#include <algorithm>
#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(SmoothPath);

void SmoothPath::Reflect(Fields& f) { f("waypoints", waypoints)("looped", looped)("resolution", resolution); }

float SmoothPath::MaxPos() const {
    int n = int(waypoints.size());
    if (n < 2) return 0;
    return float(looped ? n : n - 1);
}

// An open path needs at least two way points here; both callers return early below that.
Vec3 SmoothPath::Point(int i) const {
    int n = int(waypoints.size());
    // The double modulo handles the negative index before the first point: with n = 4, -1 gives 3.
    if (looped) return waypoints[((i % n) + n) % n].position;
    // Beyond the ends, mirrored points keep the ends as smooth and evenly paced as the middle.
    if (i < 0) return 2.0f * waypoints[0].position - waypoints[1].position;
    if (i >= n) return 2.0f * waypoints[n - 1].position - waypoints[n - 2].position;
    return waypoints[i].position;
}

void SmoothPath::Segment(float pathPos, int& i, float& t) const {
    // Path units are needed here: standardizing by distance would build the table, which samples
    // LocalPoint and so comes back to this method.
    float p = Standardize(pathPos, PathUnits::PathUnits);
    float max = MaxPos();
    // The end of an open path belongs to its last segment: with four points, p = 3 gives i = 2 and
    // t = 1, not a fourth segment that does not exist.
    i = std::min(int(std::floor(p)), std::max(int(max) - 1, 0));
    t = p - float(i);
}

Vec3 SmoothPath::LocalPoint(float pathPos) const {
    if (waypoints.empty()) return {0, 0, 0};
    if (waypoints.size() == 1) return waypoints[0].position;
    int i;
    float t;
    Segment(pathPos, i, t);
    const Vec3 p0 = Point(i - 1), p1 = Point(i), p2 = Point(i + 1), p3 = Point(i + 2);
    float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

Vec3 SmoothPath::LocalTangent(float pathPos) const {
    if (waypoints.size() < 2) return {0, 0, 1};
    int i;
    float t;
    Segment(pathPos, i, t);
    const Vec3 p0 = Point(i - 1), p1 = Point(i), p2 = Point(i + 1), p3 = Point(i + 2);
    float t2 = t * t;
    // This is the derivative of LocalPoint's cubic, so a change to one formula needs the matching
    // change in the other.
    return 0.5f * ((-p0 + p2) + 2.0f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t +
                   3.0f * (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t2);
}

Vec3 SmoothPath::EvaluatePosition(float pathPos) const { return GetTransform().TransformPoint(LocalPoint(pathPos)); }

Vec3 SmoothPath::EvaluateTangent(float pathPos) const { return GetTransform().TransformDirection(LocalTangent(pathPos)); }

Quat SmoothPath::EvaluateOrientation(float pathPos) const {
    Vec3 tangent = EvaluateTangent(pathPos);
    float roll = 0;
    if (!waypoints.empty()) {
        int i;
        float t;
        Segment(pathPos, i, t);
        int n = int(waypoints.size());
        // k can be one past the last point: a loop wraps to the first roll, an open path repeats
        // the last.
        auto r = [&](int k) { return waypoints[looped ? k % n : std::min(k, n - 1)].roll; };
        roll = Math::LerpUnclamped(r(i), r(i + 1), t);
    }
    return Math::LookRotation(tangent, GetTransform().Up()) * Math::AngleAxis(roll, Math::Forward);
}

void SmoothPath::RefreshDistances() const {
    bool same = cachedLooped_ == looped && cachedPoints_.size() == waypoints.size();
    for (std::size_t i = 0; same && i < waypoints.size(); ++i) same = cachedPoints_[i] == waypoints[i].position;
    if (same && !distances_.empty()) return;
    cachedPoints_.clear();
    for (auto& w : waypoints) cachedPoints_.push_back(w.position);
    cachedLooped_ = looped;
    int steps = std::max(1, resolution);
    int total = int(MaxPos() * float(steps));
    // The leading zero keeps the table non-empty even without way points, which PathLength's
    // back() relies on.
    distances_.assign(1, 0.0f);
    Vec3 prev = LocalPoint(0);
    for (int k = 1; k <= total; ++k) {
        Vec3 p = LocalPoint(float(k) / float(steps));
        distances_.push_back(distances_.back() + glm::length(p - prev));
        prev = p;
    }
}

float SmoothPath::PathLength() const {
    RefreshDistances();
    return distances_.back();
}

float SmoothPath::Standardize(float pos, PathUnits units) const {
    float max = units == PathUnits::PathUnits ? MaxPos() : units == PathUnits::Distance ? PathLength() : 1.0f;
    // In path units or distance, fewer than two way points or a path without length leave no range
    // to wrap in.
    if (max <= 0) return 0;
    if (looped) return Math::Repeat(pos, max);
    return Math::Clamp(pos, 0.0f, max);
}

float SmoothPath::ToPathUnits(float pos, PathUnits units) const {
    if (units == PathUnits::PathUnits) return pos;
    float length = PathLength();
    float distance = units == PathUnits::Normalized ? pos * length : pos;
    distance = Standardize(distance, PathUnits::Distance);
    // Binary search in the cumulative table, then linear between its samples.
    auto it = std::upper_bound(distances_.begin(), distances_.end(), distance);
    if (it == distances_.begin()) return 0;
    if (it == distances_.end()) return MaxPos();
    std::size_t k = std::size_t(it - distances_.begin()) - 1;
    float span = distances_[k + 1] - distances_[k];
    float f = span > 0 ? (distance - distances_[k]) / span : 0;
    // With samples at 0, 2 and 6 and resolution 2, distance 3 falls in k = 1 with f = 0.25, giving
    // 1.25 / 2 = 0.625.
    return (float(k) + f) / float(std::max(1, resolution));
}

float SmoothPath::FromPathUnits(float pathPos, PathUnits units) const {
    if (units == PathUnits::PathUnits) return pathPos;
    RefreshDistances();
    float steps = float(std::max(1, resolution));
    float p = Standardize(pathPos, PathUnits::PathUnits) * steps;
    std::size_t k = std::min(std::size_t(p), distances_.size() - 1);
    float d = distances_[k];
    if (k + 1 < distances_.size()) d += (distances_[k + 1] - distances_[k]) * (p - float(k));
    float length = distances_.back();
    return units == PathUnits::Normalized ? (length > 0 ? d / length : 0) : d;
}

}  // namespace engine
