// The economy in the --state-out snapshot: the balance and what the screens' counter shows, the
// upgrade cards (level, price, state) of the start screen, the gift bar of the screen on top, and
// the prize screen's suitcases while it is up.
#include "engine/content/json.h"
#include "engine/content/state_dump.h"
#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/core/saves/saves.h"
#include "game/economy/gift_panel.h"
#include "game/economy/prize_screen.h"
#include "game/economy/upgrade_buttons.h"
#include "game/growth/pumping_manager.h"
#include "game/ui/panel_coin.h"

namespace game {
namespace {

// Every value other than the two named here reads as Normal, so a new state needs its own case to
// be told apart in the snapshot.
const char* StateName(int state) {
    switch (state) {
        case IButtonUpgrade::STATE_ADS: return "Ads";
        case IButtonUpgrade::STATE_DISABLE: return "Disabled";
        default: return "Normal";
    }
}

engine::Json Upgrades(const engine::World& world) {
    engine::Json list = engine::Json::array();
    const PumpingManager* manager = world.FindObjectOfType<PumpingManager>(true);
    // Without a manager the result is an empty array, not null, so readers can loop over it either
    // way.
    if (!manager) return list;
    for (IButtonUpgrade* b : manager->Buttons()) {
        // The manager lists its buttons by interface; entries that are not an UpgradeButton have
        // no skill name or level to report and are left out.
        const auto* upgrade = dynamic_cast<const UpgradeButton*>(b);
        if (!upgrade) continue;
        list.push_back({{"name", upgrade->SkillName()},
                        {"level", upgrade->Level().Value()},
                        {"price", upgrade->GetCost()},
                        {"state", StateName(upgrade->State())}});
    }
    return list;
}

engine::Json Gift(const engine::World& world) {
    // The loop returns on its first pass, so only the first bar found is reported, and null when
    // there is none. The skin is null as long as the bar holds none.
    for (const GiftPanelController* gift : world.FindObjectsOfType<GiftPanelController>(false))
        return {{"progress", Saves::GiftProgress().Value()},
                {"skin", gift->Skin() ? engine::Json(gift->Skin()->Id()) : engine::Json(nullptr)},
                {"filling", gift->IsFilling()}};
    return nullptr;
}

engine::Json Prize(const engine::World& world) {
    const ScreenPrizeManager* screen = world.FindObjectOfType<ScreenPrizeManager>(false);
    if (!screen) return nullptr;
    engine::Json suitcases = engine::Json::array();
    // Suitcases follow the order of ChestItems, while "place" is the sibling index under the
    // parent, so the two orders can differ.
    for (const BasePrizeItem* item : screen->ChestItems())
        suitcases.push_back({{"name", item->GetEntity().Name()},
                             {"id", item->Id()},
                             {"cost", item->Cost()},
                             {"open", !item->IsLocked()},
                             {"best", item->IsBestReward()},
                             {"place", item->GetTransform().GetSiblingIndex()}});
    return {{"opened", screen->IterationOpen()}, {"hasSkin", screen->HasSkin()}, {"suitcases", suitcases}};
}

engine::Json EconomySection() {
    const engine::World& world = engine::World::Get();
    // The balance comes from the saves and the counter from the text on screen, so a snapshot
    // shows when the two disagree. The counter is null when no panel was opened or it has no text.
    const PanelCoin* counter = PanelCoin::PanelCoinLastOpen();
    return {{"balance", Saves::SoftCurrency().Value()},
            {"counter", counter && counter->Text() ? engine::Json(counter->Text()->text) : engine::Json(nullptr)},
            {"upgrades", Upgrades(world)},
            {"gift", Gift(world)},
            {"prize", Prize(world)}};
}

// The comma expression calls AddSection while statics are initialised and then yields true; the
// constant exists to trigger that call. EconomySection is only handed over here, not run, so the
// world is not touched that early.
const bool kEconomySectionAdded = (engine::StateDump::AddSection("economy", EconomySection), true);

}  // namespace
}  // namespace game
