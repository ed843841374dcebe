#pragma once
// The economy's screens as authored, on their own in a headless world: the game settings loaded,
// a canvas, and panels or widgets placed under it and opened the way the panel switcher opens them.
//
//   EconomyTest::SetUp ... Open("panels/win_panel.json", std::make_shared<DataProvider>(40));
//   Below(*panel, "GiftBar/Offer")->ActiveSelf();
#include <gtest/gtest.h>

#include <string>

#include "engine/content/template.h"
#include "engine/core/entity.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/core/game_settings.h"
#include "game/core/game_settings_manager.h"
#include "game/core/saves/saves.h"
#include "game/economy/store_gifts.h"
#include "game/ui/panel.h"
#include "support/game_services.h"
#include "support/game_test_world.h"

namespace game::test_economy {

inline engine::Entity* Below(engine::Entity& root, const std::string& path) {
    engine::Transform* t = root.GetTransform().Find(path);
    return t ? &t->GetEntity() : nullptr;
}

class EconomyTest : public ::testing::Test {
protected:
    EconomyTest() {
        auto* manager = world->CreateEntity("Settings")->AddComponent<GameSettingsManager>();
        test::SetFields(*manager, {{"_gameSettings", {{"asset", "settings/game_settings.json"}}}});
        canvas = world->CreateEntity("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    // Places a template under the canvas, switches it on and hands it `data`.
    engine::Entity* Open(const std::string& path, DataPtr data = nullptr) {
        engine::Entity* e = engine::Instantiate(path, canvas);
        EXPECT_TRUE(e) << path;
        if (!e) return nullptr;
        e->SetActive(true);
        if (data)
            for (auto* consumer : e->GetComponents<IDataConsumer>()) consumer->SetData(data);
        return e;
    }
    static std::string TextOf(engine::Entity& root, const std::string& path) {
        engine::Entity* e = Below(root, path);
        auto* t = e ? e->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
    const GameSettings& Settings() const { return GameSettingsManager::CurrentGameSettings(); }
    // Every item of the store's catalogue owned (its persisted record unlocked).
    static void OwnEverySkin() {
        for (const StoreGiftItem& item : StoreGifts::Items()) StoreGifts::Unlock(item);
    }
    // Every item owned but those named.
    static void OwnAllBut(const std::vector<std::string>& locked) {
        for (const StoreGiftItem& item : StoreGifts::Items())
            if (std::find(locked.begin(), locked.end(), item.Id()) == locked.end()) StoreGifts::Unlock(item);
    }

    test::GameTestWorld world;
    engine::Entity* canvas = nullptr;
};

}  // namespace game::test_economy
