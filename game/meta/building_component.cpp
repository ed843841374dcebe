/*
 * Runs one building plot from locked to built. Active gives it a price and opens or locks it,
 * RefreshPrice follows the balance, and the trigger callbacks turn the heroine's entry and exit
 * into an offer and its withdrawal, both carrying the entity's name. Build completes a purchase,
 * while Completed restores a finished building without analytics or tutorial progress. The
 * building's state is held by the Builnding it refers to, and _heroine and _requested describe the
 * current stay, so that EnterPlot is matched by one ExitPlot. The saved BuildTutorial step decides
 * which plots may open.
 */
#include "game/meta/building_component.h"

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/render/text_mesh.h"
#include "game/core/flow/game_manager.h"
#include "game/core/saves/saves.h"
#include "game/core/vibration_config.h"
#include "game/meta/building_state.h"
#include "game/meta/meta_game_controller.h"
#include "game/meta/meta_helpers.h"
#include "game/meta/player_meta.h"
#include "game/services/events_analytics.h"

namespace game {

ENGINE_REGISTER_COMPONENT(BuildingComponent);

namespace {
int LevelCompleteNext() { return Saves::PlayingLevel(); }
}  // namespace

void BuildingComponent::Reflect(engine::Fields& f) {
    f("_id", _id)("_name", _name)("_cloneBuilding", _cloneBuilding)("_lockBuilding", _lockBuilding)(
        "_unlockBuilding", _unlockBuilding)("_lines", _lines)("_worldTutorial", _worldTutorial)(
        "_isTutorialBuild", _isTutorialBuild)("_textBuild", _textBuild)("_textBuildOpen", _textBuildOpen)(
        "_activeQuad", _activeQuad)("_deactiveQuad", _deactiveQuad)("_coinSprite", _coinSprite)(
        "_coinSpriteRenderer", _coinSpriteRenderer)("_colorDeactiveText", _colorDeactiveText)(
        "_vibrationConfigComplete", _vibrationConfigComplete)("_colider", _colider)("_builnding", _builnding)(
        "_levelCost", _levelCost)("_levelOpen", _levelOpen);
}

void BuildingComponent::Awake() {
    if (!_builnding) _builnding.Reset(GetComponentInChildren<Builnding>(true));
    if (!_colider) _colider.Reset(GetComponent<engine::Collider>());
}

void BuildingComponent::Start() {
    // The listener below hears only later changes, so a tutorial already at step 2 has to be shown
    // here.
    if (Saves::BuildTutorial().Value() == 2 && _isTutorialBuild) meta::SetActive(_worldTutorial, true);
    Listen(Saves::BuildTutorial().OnChanged, &BuildingComponent::OnTutorialChanged);
    // A plot without the unaffordable pad does not follow the balance; its price look is refreshed
    // only through Active.
    if (_deactiveQuad) Listen(Saves::SoftCurrency().OnChanged, &BuildingComponent::OnBalanceChanged);
}

bool BuildingComponent::IsBuilt() const {
    if (!_builnding) return false;
    BuildingState s = _builnding->GetState();
    return s == BuildingState::Open || s == BuildingState::Ready;
}

// Requires the Active state, so a building that is Inactive, Open or Ready reports false even if
// its trigger is enabled.
bool BuildingComponent::IsPlotOpen() const {
    return _builnding && _builnding->GetState() == BuildingState::Active && !_locked && _colider && _colider->Enabled();
}

void BuildingComponent::SetTrigger(bool enabled) {
    if (_colider) _colider->SetEnabled(enabled);
}

void BuildingComponent::Active(float levelCost, float levelOpen) {
    if (!_builnding || IsBuilt()) return;
    _builnding->SetState(BuildingState::Active);
    // Price and level are kept so that OnTutorialChanged can call Active again with the same
    // values.
    _levelCost = levelCost;
    _levelOpen = levelOpen;
    _activated = true;
    for (auto& line : _lines) meta::SetActive(line, true);
    if (_lockBuilding) {
        // The level bound is inclusive: a plot with levelOpen 5 opens when the playing level is 5
        // and stays locked at 4. Up to tutorial step 2, only the tutorial building can open,
        // whatever the level.
        if (levelOpen <= float(LevelCompleteNext()) && (Saves::BuildTutorial().Value() > 2 || _isTutorialBuild)) {
            _locked = false;
            SetTrigger(true);
            meta::SetActive(_unlockBuilding, true);
            meta::SetActive(_lockBuilding, false);
            // Has to follow the clearing of _locked, because RefreshPrice returns at once for a
            // locked plot.
            RefreshPrice(Saves::SoftCurrency().Value());
        } else if (_textBuildOpen) {
            _locked = true;
            _textBuildOpen->SetText("LVL " + std::to_string(int(levelOpen)));
            meta::SetActive(_lockBuilding, true);
            meta::SetActive(_activeQuad, false);
            meta::SetActive(_unlockBuilding, false);
            SetTrigger(false);
            // Takes back the outline switched on above, since a locked plot shows only its lock
            // and level.
            for (auto& line : _lines) meta::SetActive(line, false);
        }
    }
    if (_textBuild) _textBuild->SetText(std::to_string(int(levelCost)));
}

void BuildingComponent::RefreshPrice(int balance) {
    // The tutorial building is left out because its price is made up on entry, so it has no
    // unaffordable look.
    if (_isTutorialBuild || _locked || IsBuilt() || _levelOpen > float(LevelCompleteNext())) return;
    // An exact match is enough: a price of 100 is affordable at 100 coins and not at 99.
    const bool affordable = _levelCost <= float(balance);
    meta::SetActive(_activeQuad, affordable);
    meta::SetActive(_deactiveQuad, !affordable);
    const std::size_t look = affordable ? 0 : 1;
    // A missing second material leaves the coin with its present one instead of clearing it.
    if (_coinSpriteRenderer && look < _coinSprite.size() && _coinSprite[look])
        _coinSpriteRenderer->SetSharedMaterial(_coinSprite[look]);
    if (_textBuild) _textBuild->color = affordable ? engine::Color{1, 1, 1, 1} : _colorDeactiveText;
}

void BuildingComponent::OnTutorialChanged(int step) {
    if (step == 2 && _isTutorialBuild && !IsBuilt()) meta::SetActive(_worldTutorial, true);
    // The tutorial is over: every plot whose level allows it opens.
    if (step == 3 && _activated) Active(_levelCost, _levelOpen);
}


void BuildingComponent::OnTriggerEnter(engine::Collider& other) {
    PlayerMetaController* heroine = PlayerMetaController::Of(other);
    // Further entries during the same stay are ignored, so that EnterPlot counts the plot once.
    if (!heroine || _heroine) return;
    _heroine.Reset(heroine);
    heroine->EnterPlot();
    if (_isTutorialBuild) {
        meta::SetActive(_worldTutorial, false);
        // The tutorial build is always affordable.
        if (float(Saves::SoftCurrency().Value()) < _levelCost) Saves::SoftCurrency().SetValue(int(_levelCost));
    }
    // Tested after the tutorial top-up: with a price of 100 and 30 coins, the balance has just
    // been set to 100, so the tutorial building is offered. On other plots 30 coins raise no
    // offer, though the heroine still counts as inside.
    if (_builnding && _builnding->GetState() == BuildingState::Active && _levelCost <= float(Saves::SoftCurrency().Value())) {
        _requested = true;
        if (auto* meta = MetaGameController::Instance()) meta->OnBuildMeta.Raise(GetEntity().Name());
    }
}

void BuildingComponent::OnTriggerExit(engine::Collider& other) {
    PlayerMetaController* heroine = PlayerMetaController::Of(other);
    // After a build _heroine is already empty, so a late exit stops here and ExitPlot is not
    // called twice.
    if (!heroine || heroine != _heroine.Get()) return;
    _heroine.Reset();
    heroine->ExitPlot();
    // Only a stay that offered the building takes the offer back, so that overlapping plots and
    // a plot switched off under her keep the count of plots she stands in right.
    if (_requested) {
        _requested = false;
        if (auto* meta = MetaGameController::Instance()) meta->OnBuildMetaExit.Raise(GetEntity().Name());
    }
    if (_isTutorialBuild && Saves::BuildTutorial().Value() == 2 && !IsBuilt()) meta::SetActive(_worldTutorial, true);
}

void BuildingComponent::Build() {
    engine::Log::Line("Build");
    if (_builnding) {
        if (auto* meta = MetaGameController::Instance()) meta->HideFadeImage();
        CompleteBuild();
    }
    if (_vibrationConfigComplete) _vibrationConfigComplete->Vibrate();
}

void BuildingComponent::CompleteBuild() {
    engine::Log::Line("Completed");
    if (auto* gm = GameManager::Instance()) gm->BuildingComplete += 1;
    // The offer is withdrawn here because _heroine is cleared below, after which OnTriggerExit
    // would return before reaching its own withdrawal.
    if (_requested) {
        _requested = false;
        if (auto* meta = MetaGameController::Instance()) meta->OnBuildMetaExit.Raise(GetEntity().Name());
    }
    if (EventsAnalytics* analytics = EventsAnalytics::Instance()) {
        std::string name = _name;
        // Buildings that come in pairs are told apart by build order: for the name "Shop", the
        // first one built reports "Shop_1" and its twin, built later, "Shop_2".
        if (BuildingComponent* twin = _cloneBuilding.Get()) name += twin->IsBuilt() ? "_2" : "_1";
        analytics->AnalyticsEventBuildingComplete(name);
    }
    // Listeners of step 3 reopen their plots through Active, and this building still counts as
    // unbuilt here. The trigger, state and HidePlot steps must therefore come afterwards, or its
    // plot could be switched on again.
    if (Saves::BuildTutorial().Value() == 2) Saves::BuildTutorial().SetValue(3);
    // The trigger is about to be disabled under her, so the plot is left on her behalf now.
    if (_heroine) {
        _heroine->ExitPlot();
        _heroine.Reset();
    }
    SetTrigger(false);
    _builnding->SetState(BuildingState::Open);
    HidePlot();
}

// Uses Ready instead of Open, so that Builnding::Switch does not replay the effect or pop the
// pieces in for a building loaded as finished.
void BuildingComponent::Completed() {
    SetTrigger(false);
    if (_builnding) _builnding->SetState(BuildingState::Ready);
    HidePlot();
}

void BuildingComponent::HidePlot() {
    for (auto& line : _lines) meta::SetActive(line, false);
    meta::SetActive(_lockBuilding, false);
    meta::SetActive(_unlockBuilding, false);
    meta::SetActive(_activeQuad, false);
    meta::SetActive(_deactiveQuad, false);
    meta::SetActive(_worldTutorial, false);
    _locked = false;
}

void BuildingComponent::Hide() {
    if (_builnding) _builnding->SetState(BuildingState::Inactive);
}

void BuildingComponent::HideObject(const std::string& pieceName, const std::string& name) {
    engine::World* world = engine::World::Current();
    if (!world || pieceName.empty()) return;
    for (BuildingComponent* b : world->FindObjectsOfType<BuildingComponent>(true)) {
        engine::Entity& e = b->GetEntity();
        // Matches part of a name, so "House" also selects "House_2" and "BigHouse".
        if (e.Name().find(pieceName) == std::string::npos) continue;
        if (name.empty()) {
            e.SetActive(false);
            continue;
        }
        // Walks the descendants with an explicit stack. The building itself is not compared with
        // `name`, only what lies below it.
        std::vector<engine::Transform*> open{&e.GetTransform()};
        while (!open.empty()) {
            engine::Transform* t = open.back();
            open.pop_back();
            for (std::size_t i = 0; i < t->ChildCount(); ++i) {
                engine::Transform& child = t->GetChild(i);
                if (child.GetEntity().Name() == name) child.GetEntity().SetActive(false);
                // Pushed even when just switched off, so that equally named objects deeper down
                // are switched off as well.
                open.push_back(&child);
            }
        }
    }
}

void BuildingComponent::SetLayerBuiildings(engine::Entity& root, int layer) { root.SetLayerRecursively(layer); }

void BuildingComponent::TutorialEnd() {
    if (auto* meta = MetaGameController::Instance()) meta->HideFadeImage();
    SetLayerBuiildings(GetEntity(), TUTORIAL_LAYER);
}

}  // namespace game
