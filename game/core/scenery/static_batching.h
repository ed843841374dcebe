#pragma once
// Combines the static props below it into one mesh per look (material, shadows, layer), on its
// first frame once the palette has coloured them: a roadside of fifty boxes then draws as a handful
// of meshes. Props that something may move (a body, an animator, a floater, a mover on them or
// above them) keep their own renderers.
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
