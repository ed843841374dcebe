#pragma once
// Combines the static props below it into one mesh per look (material, shadows, layer), on its
// first frame once the palette has coloured them: a roadside of fifty boxes then draws as a handful
// of meshes. Children under a rigid body move and are left alone.
#include "engine/core/component.h"

namespace game {

class StaticBatching : public engine::Component {
public:
    // The batches it made, for inspection.
    int BatchCount() const { return _batches; }

protected:
    void LateUpdate() override;

private:
    bool _done = false;
    int _batches = 0;
};

}  // namespace game
