#pragma once
// What the finish floor tells each multiplier sector it lays. The sector component of the regular
// finish implements it.
namespace engine {
class Component;
}

namespace game {

class IFinishSector {
public:
    virtual ~IFinishSector() = default;
    virtual void SetNumberMultiplay(int number) = 0;
    virtual void SetFactoryRoad(float multiplier) = 0;
    // The payout every sector reports to (the regular finish's alternative finish logic).
    virtual void SetFinishAltertativeLogic(engine::Component* finish) = 0;
};

}  // namespace game
