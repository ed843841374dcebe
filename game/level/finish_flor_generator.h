#pragma once
// Lays the numbered multiplier sectors of the regular finish: sector j multiplies the payout by
// 1 + step x j and reads "X1.0", "X1.2", ... up to the end sector ("X20" with the defaults).
#include <memory>
#include <string>
#include <vector>

#include "engine/content/template.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class FinishFlorGenerator : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    // The label of sector j of n: one decimal, none on the end sector.
    static std::string SectorLabel(int j, int n, float step);

protected:
    void Start() override;

private:
    std::vector<std::shared_ptr<const engine::Template>> _pfFloor;
    engine::Ref<engine::Component> _finishAltertativeLogic;
    std::shared_ptr<const engine::Template> _pfFloorEnd;
    engine::Vec3 _offsetFinish{0, 0, 4.538228f};
};

}  // namespace game
