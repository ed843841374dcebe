#pragma once
// Queries and settings of the current world's physics.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/content/enum.h"
#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;
class Entity;

ENGINE_ENUM(QueryTriggerInteraction, UseGlobal, Ignore, Collide)

struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body, if any
    Entity* entity = nullptr;        // the collider's entity
};

namespace Physics {
inline constexpr std::uint32_t AllLayers = 0xFFFFFFFFu;
inline constexpr std::uint32_t IgnoreRaycastLayer = 2;
inline constexpr std::uint32_t DefaultRaycastLayers = ~(1u << IgnoreRaycastLayer);
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

// Nearest hit along the ray; rays starting inside a shape do not hit it.
bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = Infinity,
             std::uint32_t layerMask = DefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = Infinity,
             std::uint32_t layerMask = DefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
// Every hit, nearest first.
std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = Infinity,
                                   std::uint32_t layerMask = DefaultRaycastLayers,
                                   QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, std::uint32_t layerMask = AllLayers,
                                     QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation = Quat{1, 0, 0, 0},
                                  std::uint32_t layerMask = AllLayers,
                                  QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

Vec3 Gravity();
void SetGravity(const Vec3& g);
// Whether queries with UseGlobal hit triggers (default true, "queriesHitTriggers" in physics.json).
bool QueriesHitTriggers();
void SetQueriesHitTriggers(bool hit);
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);
// Pushes transforms moved since the last step into the physics world (queries otherwise see the
// placement of the last step for moved colliders).
void SyncTransforms();
}  // namespace Physics

}  // namespace engine
