#pragma once
// Props that float: p1 bobs up and down and tilts, p2 spins about its own up axis (food and coins
// over the track, balloons and signs beside it). With a VisibleMeshObject below it a prop moves
// only while a camera sees it, so a long track of pickups costs nothing out of view.
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace game {

// Tells when the renderer on its entity comes into and goes out of any camera's view.
class VisibleMeshObject : public engine::Component {
public:
    engine::Event<> OnVisibleObject;
    engine::Event<> OnInvisibleObject;
    bool IsVisible() const;

protected:
    void Awake() override;
    void CheckContent(engine::ContentCheck& check) const override;
};

class Floating_FX : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    bool isSync = true;  // all synchronised props bob in step
    engine::Ref<engine::Entity> p1;  // bobs and tilts
    engine::Ref<engine::Entity> p2;  // spins
    float timeOffset = 0;  // radians
    float speedFloat = 4;
    float speedRot = 2;
    engine::Ref<VisibleMeshObject> _visibleMeshObject;
    bool _isUpdate = false;

protected:
    void Start() override;
    void Update() override;

private:
    void OnVisibleObject() { _isUpdate = true; }
    void OnInvisibleObject() { _isUpdate = false; }
};

}  // namespace game
