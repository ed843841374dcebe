// The economy played by the real program, headless, from a fresh data folder: wins pay, the damage
// upgrade is bought on the start screen and shows in the next boss fight, a purchase survives a kill
// right after it, the fifth win's gift is taken and worn, and a prize level's three keys open its
// three suitcases. Controls are pressed where the snapshot lists them, as a person would.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "run_program.h"
#include "support/test_world.h"

namespace {

using Json = nlohmann::json;
using app_test::At;

// Two short regular levels (food only) end in the regular finish; the third level is a boss level.
constexpr const char* kEconomyTrack = "eats_a,eats_a";

struct EconomyGame {
    std::string dir = test::MakeTempDir("economy");
    explicit EconomyGame(const std::string& prefs) { test::WriteFile(dir, "prefs.json", prefs); }

    // One run of `seconds` with the pointer script `input`; the snapshot at its end.
    Json Run(double seconds, const std::string& input, const std::string& extra = "") {
        test::WriteFile(dir, "input.json", input);
        const auto r = app_test::Exec("--headless --seed 1 --seconds " + std::to_string(seconds) + " --segments " + kEconomyTrack +
                                      " " + extra + " --data-dir " + dir + " --input " + dir +
                                      "/input.json --state-out " + dir + "/s.json");
        EXPECT_EQ(r.code, 0) << r.output;
        return r.code == 0 ? Json::parse(app_test::Read(dir + "/s.json")) : Json();
    }
    // The finger held from the start: a regular level played to its win screen.
    Json Win(const std::string& extra = "") { return Run(22, R"([{"t": 0.5, "type": "down", "x": 270, "y": 400}])", extra); }
    Json Prefs() const { return Json::parse(app_test::Read(dir + "/prefs.json")); }
};

std::string TapEvents(double t, const std::string& at) {
    return R"({"t": )" + std::to_string(t) + R"(, "type": "down", )" + at + R"(}, {"t": )" + std::to_string(t + 0.05) +
           R"(, "type": "up", )" + at + "}";
}
const Json* Upgrade(const Json& state, const std::string& name) {
    for (const auto& u : state["economy"]["upgrades"])
        if (u["name"] == name) return &u;
    return nullptr;
}

TEST(EconomyRuns, TwoWinsPayForTheDamageUpgradeAndTheNextBossFightHasTheHealthItBought) {
    EconomyGame game(R"({"PrivacyPolicy": 1})");
    const Json first = game.Win();
    ASSERT_EQ(first["panels"]["current"], "WinPanel");
    const int afterOne = first["prefs"]["SoftCurrency"].get<int>();
    EXPECT_GT(afterOne, 0);
    const Json second = game.Win();
    ASSERT_EQ(second["prefs"]["Level"], 2);
    const int balance = second["prefs"]["SoftCurrency"].get<int>();
    EXPECT_GT(balance, afterOne) << "both wins credit the balance";

    // Level 3's start screen: what the cards show for this balance.
    const Json start = game.Run(0.5, "[]");
    ASSERT_EQ(start["panels"]["current"], "StartPanel");
    const Json* damage = Upgrade(start, "damage");
    ASSERT_TRUE(damage);
    const int price = (*damage)["price"].get<int>();
    ASSERT_LE(price, balance) << "the first upgrade is affordable after two levels";
    EXPECT_EQ((*damage)["state"], "Normal");
    EXPECT_EQ((*Upgrade(start, "distance"))["state"], balance < (*Upgrade(start, "distance"))["price"].get<int>() ? "Disabled" : "Normal");
    EXPECT_EQ(start["economy"]["counter"], std::to_string(balance));

    // A tap on the damage card, then the level: its boss fight.
    const Json fight = game.Run(16, "[" + TapEvents(0.6, At(start, "Canvas/StartPanel/Upgrades/Damage")) +
                                         R"(, {"t": 1.5, "type": "down", "x": 270, "y": 400}])");
    EXPECT_EQ(fight["prefs"]["SoftCurrency"], balance - price);
    EXPECT_EQ(fight["prefs"]["LevelUpgradeHumans"], 2);
    EXPECT_EQ(fight["economy"]["balance"], balance - price);
    EXPECT_EQ((*Upgrade(fight, "damage"))["level"], 2);
    ASSERT_EQ(fight["panels"]["current"], "FightJiggle") << "the tap on the card did not start the run";
    ASSERT_TRUE(fight["fight"]["active"].get<bool>());
    // 70 and 50 more per damage level (the authored fight settings): 170 at level 2.
    EXPECT_EQ(fight["fight"]["playerHealth"], 170);
}

TEST(EconomyRuns, AfterAKillRightAfterAPurchaseTheNextStartShowsTheSameBalanceAndLevel) {
    EconomyGame game(R"({"PrivacyPolicy": 1, "SoftCurrency": 500})");
    const Json start = game.Run(0.5, "[]");
    const std::string damage = At(start, "Canvas/StartPanel/Upgrades/Damage");
    test::WriteFile(game.dir, "input.json", "[" + TapEvents(0.6, damage) + "]");
    const pid_t pid = app_test::Start({"--headless", "--seconds", "600", "--data-dir", game.dir, "--input",
                                       game.dir + "/input.json"},
                                      game.dir + "/run.log");
    ASSERT_GT(pid, 0);
    bool bought = false;
    for (int i = 0; i < 4000 && !bought; ++i) {
        const std::string text = app_test::Read(game.dir + "/prefs.json");
        const Json prefs = Json::parse(text, nullptr, false);
        bought = !prefs.is_discarded() && prefs.value("LevelUpgradeHumans", 1) == 2;
        if (!bought) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(bought) << app_test::Read(game.dir + "/run.log");
    EXPECT_TRUE(WIFSIGNALED(status)) << "killed while still running";

    const Json next = game.Run(0.5, "[]");
    EXPECT_EQ(next["prefs"]["SoftCurrency"], 400);
    EXPECT_EQ(next["prefs"]["LevelUpgradeHumans"], 2);
    EXPECT_EQ(next["economy"]["counter"], "400");
    EXPECT_EQ((*Upgrade(next, "damage"))["level"], 2);
    EXPECT_EQ((*Upgrade(next, "damage"))["price"], 150);
}

// Rewarded videos switched to rewards at once (the persisted switch), so the gift and the later
// suitcases need no advert to be watched.
TEST(EconomyRuns, TheFifthWinFillsTheGiftBarAndItsSkinIsWorn) {
    const std::string prefs = R"({"PrivacyPolicy": 1, "ForceRewardedAds": 1})";
    EconomyGame first(prefs);
    const Json win = first.Win("--level 5");
    ASSERT_EQ(win["panels"]["current"], "WinPanel");
    EXPECT_EQ(win["economy"]["gift"]["progress"], 100) << "80 at the start of level 5, 20 for its win";
    const std::string skin = win["economy"]["gift"]["skin"].get<std::string>();
    EXPECT_EQ(win["prefs"][skin + "Locked"], 1) << "a locked skin is offered";
    EXPECT_NE(win["prefs"].value("SelectedStoreItem", std::string("0")), skin) << "a fresh folder wears the default skin";

    // The same from a fresh start, and the gift taken where the first run showed its control.
    EconomyGame game(prefs);
    const Json taken = game.Run(22.5, R"([{"t": 0.5, "type": "down", "x": 270, "y": 400}, {"t": 19.9, "type": "up", "x": 270, "y": 400}, )" +
                                          TapEvents(20.5, At(win, "Canvas/WinPanel/GiftBar/Offer/Take")) + "]",
                                "--level 5");
    EXPECT_EQ(taken["prefs"]["SelectedStoreItem"], skin);
    EXPECT_EQ(taken["prefs"][skin + "Locked"], 0);
    EXPECT_EQ(taken["prefs"]["GiftProgress"], 0);
    EXPECT_EQ(taken["prefs"]["GiftFirstComplete"], 1);
    EXPECT_EQ(taken["prefs"]["GiftSkinId"], "");
}

TEST(EconomyRuns, APrizeLevelsThreeKeysOpenItsThreeSuitcases) {
    EconomyGame game(R"({"PrivacyPolicy": 1, "ForceRewardedAds": 1})");
    const std::string hold = R"({"t": 0.5, "type": "down", "x": 270, "y": 400}, {"t": 19.0, "type": "up", "x": 270, "y": 400})";
    const Json shown = game.Run(19.5, "[" + hold + "]", "--level 8");
    ASSERT_EQ(shown["panels"]["current"], "Prize");
    EXPECT_EQ(shown["economy"]["prize"]["opened"], 0);
    EXPECT_TRUE(shown["economy"]["prize"]["hasSkin"].get<bool>());
    std::string picks;
    for (int i = 0; i < 3; ++i)
        picks += ", " + TapEvents(20 + i, At(shown, "Canvas/Prize/Suitcases/Suitcase_" + std::to_string(i) + "/Main/Root/Control"));
    const Json opened = game.Run(23.5, "[" + hold + picks + "]", "--level 8");
    const Json& prize = opened["economy"]["prize"];
    EXPECT_EQ(prize["opened"], 3);
    int coins = 0;
    for (const auto& s : prize["suitcases"]) {
        EXPECT_TRUE(s["open"].get<bool>()) << s.dump();
        if (s["id"] == "Coin") coins += s["cost"].get<int>();
    }
    EXPECT_EQ(opened["prefs"]["SoftCurrency"], coins) << "the win itself is paid on the screen after";
    const std::string skin = prize["suitcases"][2]["id"].get<std::string>();
    EXPECT_EQ(opened["prefs"]["SelectedStoreItem"], skin) << "the third key won the skin";
    bool next = false;
    for (const auto& b : opened["buttons"]) next = next || b["path"] == "Canvas/Prize/ContinueButton";
    EXPECT_TRUE(next);
}

// The win screen's advert multiplier: the advert's countdown and its close come before the coins;
// with every advert load failing the control is not pressable and nothing is paid.
TEST(EconomyRuns, TheWinScreensMultiplierPaysAfterTheAdvertIsClosedAndNotWithoutOne) {
    const std::string script = R"([{"t": 0.5, "type": "down", "x": 270, "y": 400}, {"t": 17, "type": "up", "x": 270, "y": 400}])";
    EconomyGame probe(R"({"PrivacyPolicy": 1})");
    const Json shown = probe.Run(21, script);
    ASSERT_EQ(shown["panels"]["current"], "WinPanel");
    const int won = shown["prefs"]["SoftCurrency"].get<int>();
    const std::string coins = At(shown, "Canvas/WinPanel/CoinsButton");
    const std::string tap = script.substr(0, script.size() - 1) + ", " + TapEvents(21.5, coins) + ", " + TapEvents(21.9, coins);

    // Watching: two taps start one advert, which pays nothing until it is closed.
    EconomyGame watched(R"({"PrivacyPolicy": 1})");
    const Json playing = watched.Run(27, tap + "]");
    EXPECT_EQ(playing["ads"]["shows"], 1);
    EXPECT_EQ(playing["ads"]["showing"], "rewarded_video");
    EXPECT_EQ(playing["prefs"]["SoftCurrency"], won);
    const Json& close = playing["ads"]["close"];
    const std::string at = "\"x\": " + std::to_string(close[0].get<double>()) + ", \"y\": " + std::to_string(close[1].get<double>());
    EconomyGame closed(R"({"PrivacyPolicy": 1})");
    const Json paid = closed.Run(32, tap + ", " + TapEvents(28, at) + "]");
    EXPECT_EQ(paid["prefs"]["SoftCurrency"], 3 * won) << "twice the win on top of it";
    EXPECT_EQ(paid["economy"]["counter"], std::to_string(3 * won));

    EconomyGame failing(R"({"PrivacyPolicy": 1})");
    const Json refused = failing.Run(23, tap + "]", "--ads fail=1");
    for (const auto& b : refused["buttons"]) EXPECT_NE(b["path"], "Canvas/WinPanel/CoinsButton") << "pressable without an advert";
    EXPECT_EQ(refused["ads"]["shows"], 0);
    EXPECT_EQ(refused["prefs"]["SoftCurrency"], won);
}

}  // namespace
