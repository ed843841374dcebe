#pragma once
// One cell of the store: shows an item (its portrait), whether it is worn (the selection frame), and
// whether it is still locked (the coin lock with its price, or the video lock); unlocks it and
// announces clicks. Its state is read from the persisted records each time it is shown.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/store/store_item_settings.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class IStoreItem {
public:
    virtual ~IStoreItem() = default;
    virtual const StoreItemPtr& Settings() const = 0;
    virtual void SetSettings(StoreItemPtr settings) = 0;
    virtual engine::Event<const std::string&>& OnItemClicked() = 0;  // the item's id
    virtual void Init() = 0;
    virtual bool IsLocked() const = 0;
    virtual bool IsSelected() const = 0;
    virtual void Select() = 0;
    virtual void Deselect() = 0;
    virtual void HighLight(float seconds) = 0;
    virtual void Unlock() = 0;
    virtual void OnClickedInvoke() = 0;
};

class StoreItemComponent : public engine::Component, public IStoreItem {
public:
    // "_itemImage", "_itemSelect", "_itemLocked", "_itemLockedVideo", "_highLighted", "_unlockEffect",
    // "_priceText" (the coin lock's price, optional)
    void Reflect(engine::Fields& f) override;

    const StoreItemPtr& Settings() const override { return _settings; }
    void SetSettings(StoreItemPtr settings) override { _settings = std::move(settings); }
    engine::Event<const std::string&>& OnItemClicked() override { return _onItemClicked; }
    void Init() override;
    bool IsLocked() const override;
    bool IsSelected() const override;
    void Select() override;
    void Deselect() override;
    void HighLight(float seconds) override;
    void Unlock() override;
    void OnClickedInvoke() override;

    int WatchVideoCounter() const { return _videoCounter; }
    void SetWatchVideoCounter(int count) { _videoCounter = count; }

protected:
    void OnEnable() override;

private:
    engine::Routine HighLightRoutine(float seconds);
    engine::Routine ShowPortrait();
    static void Show(const engine::Ref<engine::Entity>& e, bool shown);

    engine::Ref<engine::Image> _itemImage;
    engine::Ref<engine::Entity> _itemSelect, _itemLocked, _itemLockedVideo, _highLighted, _unlockEffect;
    engine::Ref<engine::Text> _priceText;
    StoreItemPtr _settings;
    std::shared_ptr<const PlayerConfig> _portrait;  // the skin whose portrait is still to be shown
    int _videoCounter = 0;
    engine::Event<const std::string&> _onItemClicked;
};

}  // namespace game
