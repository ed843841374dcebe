#pragma once
// A smooth path through way points (Catmull-Rom, passing through every point), in the space of its
// entity. Positions along it are given in path units (0 at the first way point, 1 at the second, ...),
// in distance along the path, or normalised 0..1. Used by dolly carts and tracked-dolly cameras.
#include <vector>

#include "engine/content/enum.h"
#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

ENGINE_ENUM(PathUnits, PathUnits, Distance, Normalized)

struct PathWaypoint {
    Vec3 position{0, 0, 0};
    float roll = 0;  // degrees about the path's direction
    void Reflect(Fields& f) { f("position", position)("roll", roll); }
};

class SmoothPath : public Component {
public:
    void Reflect(Fields& f) override;

    std::vector<PathWaypoint> waypoints;
    bool looped = false;
    int resolution = 20;  // samples per segment for distances

    float MaxPos() const;  // in path units
    float PathLength() const;
    // Clamps (or wraps, when looped) a position in the given units.
    float Standardize(float pos, PathUnits units) const;
    float ToPathUnits(float pos, PathUnits units) const;
    float FromPathUnits(float pathPos, PathUnits units) const;

    // World placement at a position in path units.
    Vec3 EvaluatePosition(float pathPos) const;
    Vec3 EvaluateTangent(float pathPos) const;  // world, not normalised
    Quat EvaluateOrientation(float pathPos) const;
    Vec3 EvaluatePositionAtUnit(float pos, PathUnits units) const { return EvaluatePosition(ToPathUnits(pos, units)); }

private:
    Vec3 LocalPoint(float pathPos) const;
    Vec3 LocalTangent(float pathPos) const;
    void Segment(float pathPos, int& i, float& t) const;
    Vec3 Point(int i) const;  // way point i, continued past the ends
    void RefreshDistances() const;

    mutable std::vector<Vec3> cachedPoints_;
    mutable bool cachedLooped_ = false;
    mutable std::vector<float> distances_;  // cumulative, at every 1/resolution of a path unit
};

}  // namespace engine
