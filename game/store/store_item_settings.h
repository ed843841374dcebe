#pragma once
// The store's authored catalogue: items (one skin each), pages of items and the catalogue record.
// An item's ownership is not here but in its persisted record (Saves::StoreItem); the catalogue order,
// page by page and item by item, is the order every "first locked item" rule follows.
//
//   { "type": "StoreItemSettingsExtended", "_id": "3", "_idInt": 3, "_price": 600, "_isLocked": true,
//     "_canBeSell": true, "_videoAdsCount": 0, "_sprite": "hanger", "_giftSprites": ["gift"],
//     "_playerConfig": { "asset": "player/skins/skin_3.json" } }
#include <memory>
#include <string>
#include <vector>

#include "engine/content/fields.h"
#include "engine/content/record.h"
#include "engine/content/template.h"
#include "engine/ui/sprite.h"
#include "game/player/player_settings.h"

namespace engine {
class Entity;
}

namespace game {

class IItemSettings {
public:
    virtual ~IItemSettings() = default;
    virtual const std::string& Id() const = 0;
    virtual const engine::SpritePtr& Sprite() const = 0;
    virtual const engine::SpritePtr& LockedSprite() const = 0;
    virtual int32_t Price() const = 0;
    virtual bool IsLocked() const = 0;  // authored: locked on a fresh install
    virtual int32_t VideoAdsCount() const = 0;
    virtual bool CanBeSell() const = 0;
};

class StoreItemSettings : public engine::Record, public IItemSettings {
public:
    void Reflect(engine::Fields& f) override;

    const std::string& Id() const override { return _id; }
    const engine::SpritePtr& Sprite() const override { return _sprite; }
    const engine::SpritePtr& LockedSprite() const override { return _lockedSprite; }
    int32_t Price() const override { return _price; }
    bool IsLocked() const override { return _isLocked; }
    int32_t VideoAdsCount() const override { return _videoAdsCount; }
    bool CanBeSell() const override { return _canBeSell; }

    void SetId(std::string id) { _id = std::move(id); }
    void SetPrice(int32_t price) { _price = price; }
    void SetIsLocked(bool locked) { _isLocked = locked; }
    void SetCanBeSell(bool canBeSell) { _canBeSell = canBeSell; }
    void SetVideoAdsCount(int32_t count) { _videoAdsCount = count; }

private:
    std::string _id;
    engine::SpritePtr _sprite, _lockedSprite;
    int32_t _price = 0;
    bool _isLocked = true;
    bool _canBeSell = true;
    int32_t _videoAdsCount = 0;
};

// A skin of the heroine: the store item with what she wears and the pictures of it as a gift.
class StoreItemSettingsExtended : public StoreItemSettings {
public:
    void Reflect(engine::Fields& f) override;

    int32_t IdInt() const { return _idInt; }
    const std::vector<engine::SpritePtr>& GiftSprites() const { return _giftSprites; }
    const std::shared_ptr<const PlayerConfig>& GetPlayerConfig() const { return _playerConfig; }

    void SetIdInt(int32_t id) { _idInt = id; }
    void SetPlayerConfig(std::shared_ptr<const PlayerConfig> config) { _playerConfig = std::move(config); }

private:
    int32_t _idInt = 0;
    std::vector<engine::SpritePtr> _giftSprites;
    std::shared_ptr<const PlayerConfig> _playerConfig;
};

using StoreItemPtr = std::shared_ptr<const StoreItemSettings>;

struct StorePage {
    std::string _pageType;
    std::vector<StoreItemPtr> _items;
    std::shared_ptr<const engine::Template> _storePage;  // the page's screen template (a rectangle)

    void Reflect(engine::Fields& f);
    const std::string& PageType() const { return _pageType; }
    const std::vector<StoreItemPtr>& Items() const { return _items; }
    const std::shared_ptr<const engine::Template>& Page() const { return _storePage; }
};

class StorePageSettings : public engine::Record {
public:
    // Where the game's catalogue lives.
    static constexpr const char* Path = "settings/store_pages.json";

    void Reflect(engine::Fields& f) override;  // "_storePages"; item ids must be unique
    const std::vector<StorePage>& StorePages() const { return _storePages; }
    std::vector<StorePage>& MutableStorePages() { return _storePages; }

private:
    std::vector<StorePage> _storePages;
};

// Scene objects shown only while a page of `_pageType` is current (the buy button of coin pages).
struct StorePageViewElements {
    std::string _pageType;
    std::vector<engine::Ref<engine::Entity>> _gameObjects;
    void Reflect(engine::Fields& f);
};

}  // namespace game
