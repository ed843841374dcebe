/*
 * Turns game-wide events into panels, saved counters, analytics calls and scene reloads. Awake
 * subscribes a handler to each event it serves. Both kinds of win count the level first, then let
 * a static chooser pick the panel from the new count, and OpenWin shows it. A finished level load
 * raises the internet event, which this component handles itself by running a probe routine. The
 * reload operation and the check's handle are kept as members so that a repeated event can see
 * what is still running.
 */
#include "game/core/flow/event_hub.h"

#include <functional>

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/core/enums.h"
#include "game/core/flow/game_manager.h"
#include "game/core/game_events.h"
#include "game/core/game_settings_manager.h"
#include "game/core/saves/data_provider.h"
#include "game/core/saves/saves.h"
#include "game/services/analytic_events.h"
#include "game/services/events_analytics.h"
#include "game/ui/ui.h"

namespace game {

ENGINE_REGISTER_COMPONENT(EventHub);

namespace {
void OpenUiPanel(PanelId id, DataPtr data = nullptr) {
    // Without a UI instance the request is dropped, so the handlers also run in a scene with no
    // interface.
    if (UI* ui = UI::Instance()) ui->Open(id, std::move(data));
}
// Null when there is no settings manager or it holds no settings; callers must have a fallback.
const GameSettings* Settings() {
    auto* manager = GameSettingsManager::Instance();
    return manager ? manager->GetGameSettings() : nullptr;
}
}  // namespace

void EventHub::Awake() {
    Listen(GameEvents::OnGameWin, &EventHub::GameWin);
    Listen(GameEvents::OnGameGateWin, &EventHub::GameGateWin);
    Listen(GameEvents::OnGameLose, &EventHub::GameLose);
    Listen(GameEvents::OnGameLoad, &EventHub::GameLoad);
    Listen(GameEvents::OnGameStart, &EventHub::GameStart);
    Listen(GameEvents::OnRestartGame, &EventHub::RestartGame);
    Listen(GameEvents::OnFightJiggleGame, &EventHub::FightJiggleGame);
    Listen(GameEvents::OnInternetConnection, &EventHub::InternetConnection);
}

EventHub::WinChoice EventHub::ChooseAfterWin(const GameSettings& settings, int level, bool winPanelFirst) {
    if (settings.IsPrizeLevel(level)) return WinChoice::Prize;
    return winPanelFirst ? WinChoice::Win : WinChoice::WinSecond;
}

EventHub::WinChoice EventHub::ChooseAfterGateWin(const GameSettings& settings, int level, bool winPanelFirst,
                                                 float giftProgress) {
    if (settings.IsPrizeLevel(level)) return WinChoice::Prize;
    // The step is added only for the comparison; nothing is stored here. With a step of 25,
    // progress 75 reaches 100 and opens a full win panel, while progress 50 gives 75 and opens
    // WinGate.
    const float step = level >= 6 ? settings._giftProgressDelta : settings._giftProgressDeltaFirst;
    if (step + giftProgress >= 100) return winPanelFirst ? WinChoice::Win : WinChoice::WinSecond;
    return WinChoice::WinGate;
}

// The counter moves before it is reported and returned, so a stored 4 is seen as 5 by analytics
// and by the panel choice. OnGameWinAnalytics is raised before that step.
int EventHub::CountWin(int coins) {
    GameEvents::OnGameWinAnalytics.Raise();
    Saves::LevelComplete().Add(1);
    if (EventsAnalytics::Instance()) AnalyticEvents::NotifyLevelCompleted(Saves::LevelComplete().Value());
    if (GameManager* gm = GameManager::Instance()) gm->SetCoinLevel(coins);
    return Saves::LevelComplete().Value();
}

void EventHub::OpenWin(WinChoice choice, int coins) {
    switch (choice) {
        // The prize panel gets no data; the other three receive the coins.
        case WinChoice::Prize: OpenUiPanel(PanelId::Prize); break;
        case WinChoice::Win: OpenUiPanel(PanelId::WinPanel, std::make_shared<DataProvider>(coins)); break;
        case WinChoice::WinSecond: OpenUiPanel(PanelId::WinPanelSecond, std::make_shared<DataProvider>(coins)); break;
        case WinChoice::WinGate:
            OpenUiPanel(PanelId::WinGate, std::make_shared<DataProvider>(coins));
            engine::Log::Line("WIN_GATE");
            break;
    }
}

void EventHub::GameWin(int coins) {
    const int level = CountWin(coins);
    const GameSettings* s = Settings();
    // Stands in when Settings() is null, since the chooser takes a reference.
    GameSettings defaults;
    OpenWin(ChooseAfterWin(s ? *s : defaults, level, Saves::IsWinPanelFirstValue()), coins);
}

void EventHub::GameGateWin(int coins) {
    const int level = CountWin(coins);
    const GameSettings* s = Settings();
    GameSettings defaults;
    OpenWin(ChooseAfterGateWin(s ? *s : defaults, level, Saves::IsWinPanelFirstValue(), Saves::GiftProgress().Value()),
            coins);
}

void EventHub::GameLose() {
    OpenUiPanel(PanelId::LosePanel);
    if (EventsAnalytics* analytics = EventsAnalytics::Instance()) analytics->AnalyticsEventFailLevel();
    engine::Log::Line("LOSE");
}

void EventHub::GameLoad() {
    OpenUiPanel(PanelId::StartPanel);
    const GameSettings* s = Settings();
    const int rateLevel = s ? s->_numberLevelRateUs : 0;
    // A rate level of 0 turns the prompt off. The saved flag is set before the panel opens, so
    // loading again at the same completed count does not ask twice.
    if (rateLevel != 0 && Saves::LevelComplete().Value() == rateLevel && Saves::RateUs().Value() == 0) {
        Saves::RateUs().SetValue(1);
        OpenUiPanel(PanelId::RateUs);
    }
    GameEvents::OnInternetConnection.Raise();
    engine::Log::Line("Start");
}

void EventHub::GameStart() {
    Saves::LevelCountTapToPlay().Add(1);
    if (EventsAnalytics* analytics = EventsAnalytics::Instance()) {
        analytics->AnalyticsEventTapToPlay();
        analytics->AnalyticsEventStartLevel();
    }
    OpenUiPanel(PanelId::GamePlayPanel);
}

void EventHub::RestartGame() {
    // One reload at a time: a second press while the scene is loading changes nothing.
    if (_asyncOperation && !_asyncOperation->isDone) return;
    // Back to normal speed before loading, so a scale changed during the level does not carry into
    // the reload.
    engine::Time::SetTimeScale(1);
    StartRoutine(ReloadGameScene());
}

engine::Routine EventHub::ReloadGameScene() {
    _asyncOperation = engine::World::Get().LoadSceneAsync(static_cast<int>(SceneName::Game));
    // The local pointer shares ownership, so the polled operation stays alive whatever happens to
    // the member. The member is what RestartGame tests to refuse a second reload.
    auto op = _asyncOperation;
    while (!op->isDone) co_await engine::NextFrame{};
}

void EventHub::FightJiggleGame() {
    OpenUiPanel(PanelId::FightJiggle);
    GameEvents::OnFightJiggleStart.Raise();
}

// No probe runs before the first completed level, or while IsInternetAvailable() is true.
void EventHub::InternetConnection() {
    if (Saves::LevelComplete().Value() <= 0 || Saves::IsInternetAvailable()) return;
    // Dropping the earlier check first leaves only the newest one able to open the warning. This
    // precedes the active test, so a disabled component still ends its old check.
    if (_internetCheck) StopRoutine(_internetCheck);
    if (!IsActiveAndEnabled()) return;
    _internetCheck = StartRoutine(CheckConnection());
}

engine::Routine EventHub::CheckConnection() {
    GameManager* gm = GameManager::Instance();
    if (!gm) co_return;
    // Starts as true so that only a reported failure opens the warning. The callback writes to
    // this local by reference, which holds because the routine's frame outlives the awaited probe.
    bool connected = true;
    std::function<void(bool)> report = [&connected](bool ok) { connected = ok; };
    engine::Routine probe = gm->CheckInternetConnection(std::move(report));
    co_await probe;
    if (!connected)
        if (UI* ui = UI::Instance()) ui->CreateSinglePanel(PanelId::WarningInternet, nullptr);
    _internetCheck = {};
}

}  // namespace game
