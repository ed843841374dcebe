/*
 * Builds the row of finish sectors once, when the component starts, and hands each sector its
 * number, multiplier and payout receiver. Sector count and step come from the game settings. The
 * multiplier passed to a sector and the one printed on its label are computed separately from the
 * same step, so a change to the formula belongs in both places.
 */
#include "game/level/finish_flor_generator.h"

#include <cstdio>

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/render/text_mesh.h"
#include "game/core/game_settings_manager.h"
#include "game/level/finish_sector.h"

namespace game {

ENGINE_REGISTER_COMPONENT(FinishFlorGenerator);

void FinishFlorGenerator::Reflect(engine::Fields& f) {
    f("_pfFloor", _pfFloor)("_finishAltertativeLogic", _finishAltertativeLogic)("_pfFloorEnd", _pfFloorEnd)(
        "_offsetFinish", _offsetFinish);
}

std::string FinishFlorGenerator::SectorLabel(int j, int n, float step) {
    char text[32];
    std::snprintf(text, sizeof text, j == n - 1 ? "X%.0f" : "X%.1f", 1.0f + step * static_cast<float>(j));
    return text;
}

void FinishFlorGenerator::Start() {
    static const GameSettings defaults;
    const GameSettingsManager* manager = GameSettingsManager::Instance();
    // Without a manager or its settings, default-constructed settings supply the count and step,
    // so the row is still laid.
    const GameSettings* settings = manager && manager->GetGameSettings() ? manager->GetGameSettings() : &defaults;
    const int n = settings->_maxSectorFinish;
    const float step = settings->_stepFinishSector;
    engine::Transform& self = GetTransform();
    for (int j = 0; j < n; ++j) {
        bool last = j == n - 1;
        // The floor templates repeat in order: with three of them, sector 4 uses entry 1. An empty
        // _pfFloor puts the end template everywhere.
        const std::shared_ptr<const engine::Template>& t =
            last ? _pfFloorEnd : (_pfFloor.empty() ? _pfFloorEnd : _pfFloor[static_cast<std::size_t>(j) % _pfFloor.size()]);
        if (!t) {
            engine::Log::Error(GetEntity().Path() + ": no finish sector template for sector " + std::to_string(j));
            continue;
        }
        engine::Entity* sector = engine::Instantiate(*t, self.TransformPoint(_offsetFinish * static_cast<float>(j)),
                                                     self.Rotation(), &GetEntity());
        if (!sector) continue;
        // A sector template may lack this interface or a label; the other one is still filled in.
        if (auto* contract = sector->GetComponentInChildren<IFinishSector>(true)) {
            contract->SetNumberMultiplay(j);
            contract->SetFactoryRoad(1.0f + step * static_cast<float>(j));
            contract->SetFinishAltertativeLogic(_finishAltertativeLogic.Get());
        }
        if (auto* label = sector->GetComponentInChildren<engine::TextMesh>(true)) label->SetText(SectorLabel(j, n, step));
    }
}

}  // namespace game
