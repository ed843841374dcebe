/*
 * Drives the two health bars, the portraits and the rival's name in a fight. Start picks the
 * portraits from the saves and the worn skin, and draws a random name; a later change of the
 * selected store item refreshes the heroine's portrait. Health updates for both fighters go
 * through UpdateSide, which keeps a separate maximum and running tween for each side.
 */
#include "game/ui/fight_jiggle_panel.h"

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/random.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/flow/game_manager.h"
#include "game/core/saves/saves.h"
#include "game/finish/fight_gate.h"
#include "game/growth/bar_tween.h"
#include "game/player/player_skin.h"

namespace game {

ENGINE_REGISTER_COMPONENT(FightJigglePanel);

void FightJigglePanel::Reflect(engine::Fields& f) {
    f("_playerHp", _player.hp)("_enemyHp", _enemy.hp)("_enemyName", _enemyName)("_playerFill", _player.fill)(
        "_enemyFill", _enemy.fill)("_fightGate", _fightGate)("_skinPlayer", _skinPlayer)("_skinEnemy", _skinEnemy)(
        "_namesEnemy", _namesEnemy);
}

void FightJigglePanel::Awake() { ClaimInstance(this, Claim::TakeOver); }

void FightJigglePanel::Start() {
    Listen(Saves::SelectedStoreItem().OnChanged, &FightJigglePanel::ShowPlayerPortrait);
    ShowPlayerPortrait(Saves::SelectedStoreItem().Value());
    const int rival = Saves::EnemySkinSetup().Value();
    // An index outside the list leaves the rival portraits as they were set up, where ShowOnly
    // would have hidden them all.
    if (rival >= 0 && rival < int(_skinEnemy.size())) ShowOnly(_skinEnemy, rival);
    if (auto* name = _enemyName.Get(); name && !_namesEnemy.empty())
        name->text = _namesEnemy[std::size_t(engine::Random::Range(0, int(_namesEnemy.size())))];
}

std::string FightJigglePanel::EnemyName() const { return _enemyName ? _enemyName->text : std::string(); }

void FightJigglePanel::ShowOnly(const std::vector<engine::Ref<engine::Entity>>& entities, int index) {
    for (std::size_t i = 0; i < entities.size(); ++i)
        if (auto* e = entities[i].Get()) e->SetActive(int(i) == index);
}

// A missing manager, heroine, skin or config gives 0, and so does a number outside the portrait
// list. With an empty list 0 is still harmless, because ShowOnly then has nothing to loop over.
int FightJigglePanel::PlayerPortrait() const {
    GameManager* manager = GameManager::Instance();
    engine::Component* heroine = manager ? manager->PlayerHandler() : nullptr;
    auto* skin = heroine ? heroine->GetComponent<PlayerSkin>() : nullptr;
    const PlayerConfig* config = skin ? skin->SelectedConfig() : nullptr;
    const int portrait = config ? config->NumberFightSprite() : 0;
    return portrait >= 0 && portrait < int(_skinPlayer.size()) ? portrait : 0;
}

void FightJigglePanel::ShowPlayerPortrait(const std::string& selected) {
    // The argument serves only to detect an empty selection; the portrait itself comes from the
    // skin she wears.
    if (selected.empty()) Saves::SelectedStoreItem().SetValue("Default");
    ShowOnly(_skinPlayer, PlayerPortrait());
}

void FightJigglePanel::UpdatePlayerFightHp(int hp) { UpdateSide(_player, hp); }
void FightJigglePanel::UpdateEnemyFightHp(int hp) { UpdateSide(_enemy, hp); }

void FightJigglePanel::UpdateSide(Side& side, int hp) {
    if (!side.fixed) {
        side.max = float(hp);
        side.fixed = true;
    }
    if (auto* text = side.hp.Get()) text->text = std::to_string(hp);
    if (!side.fill) return;
    // If the first update was 80, a later 20 fills a quarter of the bar. A first update of 0 fixes
    // the maximum at 0, and the test avoids dividing by it.
    const float share = side.max > 0 ? float(hp) / side.max : 0;
    // The previous tween has to stop first, or two routines would write the same fill. The handle
    // is cleared because the inactive branch below sets the fill directly and starts no new one.
    if (side.tween) StopRoutine(side.tween);
    side.tween = {};
    if (IsActiveAndEnabled()) side.tween = StartRoutine(TweenFillAmount(side.fill, share, DURATION_FILL_AMOUNT, false));
    else side.fill->fillAmount = share;
}

}  // namespace game
