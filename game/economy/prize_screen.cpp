/*
 * Builds three hidden suitcases when the screen is enabled, reveals them in turn and pays out the
 * ones picked. A click passes from the suitcase's button, directly or through an advert, to the
 * screen as an event; the screen decides which suitcase really opens and unlocks it. The count of
 * opened suitcases is the shared state: it decides whether a pick is free, whether it may be
 * swapped and which exit button shows. After each handled click the count is broadcast, and the
 * row of keys redraws itself from it. Disabling the screen destroys the suitcases, so each enable
 * starts with a new set.
 */
#include "game/economy/prize_screen.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/entity.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/core/vibration_config.h"
#include "game/economy/rewarded_ads_ability_control.h"
#include "game/services/ad_placements.h"
#include "game/ui/panel_coin.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PrizeItemCoins);
ENGINE_REGISTER_COMPONENT(PrizeItemDiamonds);
ENGINE_REGISTER_COMPONENT(PrizeItemSkin);
ENGINE_REGISTER_COMPONENT(SuitcaseRewardedButton);
ENGINE_REGISTER_COMPONENT(ScreenPrizeManager);
ENGINE_REGISTER_COMPONENT(PrizeKeys);

namespace {
void Trigger(const engine::Ref<engine::Animator>& animator, const char* name) {
    if (auto* a = animator.Get()) a->SetTrigger(name);
}
// The screen's counter counts the coins of an opened suitcase up.
void CountUpBalance() {
    if (PanelCoin* counter = PanelCoin::PanelCoinLastOpen()) counter->PlayAnimationCounter();
}
}  // namespace

// ---- suitcases ----

void BasePrizeItem::Reflect(engine::Fields& f) {
    f("_animatorMain", _animatorMain)("_animatorRoot", _animatorRoot)("_rootObject", _rootObject)(
        "_suitcaseRewarded", _suitcaseRewarded)("_firstStateButton", _firstStateButton)("_buttonPostOpen", _buttonPostOpen)(
        "_isBestReward", _isBestReward)("_vibrationConfig", _vibrationConfig);
}

void BasePrizeItem::SetButtonRewarded(SuitcaseRewardedButton* button) { _suitcaseRewarded.Reset(button); }

void BasePrizeItem::Hide() {
    if (auto* root = _rootObject.Get()) root->SetActive(false);
}

void BasePrizeItem::Show() { ShowRoot("begin"); }

// The post-open button is switched off here and comes back only in Open().
void BasePrizeItem::ShowRoot(const char* trigger) {
    if (auto* root = _rootObject.Get()) root->SetActive(true);
    if (auto* post = _buttonPostOpen.Get()) post->SetActive(false);
    Trigger(_animatorRoot, trigger);
}

// Clearing the lock is what makes later clicks on this suitcase do nothing: the button and the
// screen both test IsLocked() before opening.
void BasePrizeItem::Open() {
    _locked = false;
    Trigger(_animatorRoot, "Open");
    if (auto* post = _buttonPostOpen.Get()) post->SetActive(true);
}

void BasePrizeItem::Vibrate() const {
    if (_vibrationConfig) _vibrationConfig->Vibrate();
}

// The screen calls this on all suitcases after every handled click, so the flag keeps the
// animation from being triggered again.
void BasePrizeItem::StateSecond() {
    if (_isStateSecond) return;
    _isStateSecond = true;
    Trigger(_animatorMain, STATE_SECOND);
    if (auto* e = _firstStateButton.Get()) e->SetActive(false);
}

void BasePrizeItem::OnClick() {
    if (auto* button = _suitcaseRewarded.Get()) button->OnClick();
}

int PrizeItemCoins::RollCoins(engine::Vec2 range) {
    const int rolled = engine::Random::Range(int(range.x), int(range.y));
    // Rounds down to a multiple of 10: a roll of 287 becomes 280, and 449 becomes 440.
    return rolled - rolled % 10;
}

void PrizeItemCoins::Reflect(engine::Fields& f) {
    BasePrizeItem::Reflect(f);
    f("_rangeCoin", _rangeCoin)("_sprite", _sprite)("_text", _text);
}

void PrizeItemCoins::Show() {
    // Cost() is 0 until this runs, and the screen's swap rule reads Cost(), so the amount has to
    // be rolled before the suitcase can be picked. Showing it again rolls a new amount.
    _cost = RollCoins(_rangeCoin);
    if (auto* t = _text.Get()) t->text = std::to_string(_cost);
    BasePrizeItem::Show();
}

void PrizeItemCoins::Unlock() {
    Open();
    Vibrate();
    // Pays exactly the number shown on the suitcase; the balance is raised before the counter is
    // told to animate.
    Saves::SoftCurrency().Add(_cost);
    CountUpBalance();
}

void PrizeItemDiamonds::Reflect(engine::Fields& f) {
    BasePrizeItem::Reflect(f);
    f("_cost", _cost)("_sprite", _sprite)("_text", _text);
}

void PrizeItemDiamonds::Show() {
    if (auto* t = _text.Get()) t->text = std::to_string(_cost);
    BasePrizeItem::Show();
}

void PrizeItemDiamonds::Unlock() {
    Open();
    // The prize shows a number; with no diamond currency in the game it is paid in coins rather
    // than leaving the player with nothing.
    Saves::SoftCurrency().Add(_cost);
    CountUpBalance();
}

void PrizeItemSkin::Reflect(engine::Fields& f) {
    BasePrizeItem::Reflect(f);
    f("_storeItemId", _storeItemId)("_preview", _preview);
}

// Keeps its own copy of the catalogue entry. If the id is not found, the item stays empty: the
// price is 0, there is no sprite, and unlocking plays the opening without granting a skin.
void PrizeItemSkin::Awake() {
    const std::vector<StoreGiftItem> items = StoreGifts::Items();
    if (const StoreGiftItem* item = StoreGifts::Find(items, _storeItemId)) _item = *item;
}

engine::SpritePtr PrizeItemSkin::Sprite() const { return _item ? _item->_sprite : nullptr; }

int PrizeItemSkin::Price() const { return _item ? _item->_price : 0; }

void PrizeItemSkin::Show() {
    if (auto* preview = _preview.Get(); preview && _item) {
        preview->sprite = _item->GiftSprite();
        preview->texture = _item->Portrait();
    }
    ShowRoot("Begin");
}

void PrizeItemSkin::Unlock() {
    if (_item) StoreGifts::UnlockAndSelect(*_item);
    Open();
}

// Unlike Unlock(), grants the skin without selecting it, so the player's current choice stays.
void PrizeItemSkin::UnlockWitoutApplay() {
    if (_item) StoreGifts::Unlock(*_item);
    Open();
}

// ---- the open control ----

void SuitcaseRewardedButton::Reflect(engine::Fields& f) {
    ButtonClickHandler::Reflect(f);
    f("suitcaseItem", suitcaseItem)("_checker", _checker);
}

BasePrizeItem* SuitcaseRewardedButton::Item() const {
    return suitcaseItem ? suitcaseItem.Get() : GetComponentInParent<BasePrizeItem>();
}

void SuitcaseRewardedButton::OnClick() {
    BasePrizeItem* item = Item();
    if (!item || !item->IsLocked()) return;
    const ScreenPrizeManager* screen = GetComponentInParent<ScreenPrizeManager>();
    // Takes the screen's count at the time of the click. Outside a prize screen it is 0, which
    // makes the pick free.
    iterationOpen = screen ? screen->IterationOpen() : 0;
    // The callback may run after an advert, when the screen has already closed and destroyed this
    // suitcase; the reference then yields null and nothing opens.
    engine::Ref<SuitcaseRewardedButton> self(this);
    auto open = [self] {
        if (SuitcaseRewardedButton* b = self.Get()) b->Open();
    };
    // The first pick, or any pick when rewards are paid at once, opens within this call and never
    // blocks the button.
    if (iterationOpen == 0 || AdPlacements::RewardsAtOnce()) return open();
    // The guard is told before the advert is requested, so the button is already shut while the
    // request runs.
    RewardedAdsAbilityControl::NotifyClick(GetButton());
    AdPlacements::ShowSuitcase(iterationOpen, open);
}

// The lock is tested again because a swap may have opened this suitcase since the click. The
// button only raises the event: the screen may choose another suitcase to unlock instead.
void SuitcaseRewardedButton::Open() {
    if (BasePrizeItem* item = Item(); item && item->IsLocked()) OnClicked.Raise(*item);
}

void SuitcaseRewardedButton::SetActiveState() {
    if (auto* e = _checker.Get()) e->SetActive(false);
    GetEntity().SetActive(true);
}

void SuitcaseRewardedButton::SetDeactiveState() {
    if (auto* e = _checker.Get()) e->SetActive(true);
    GetEntity().SetActive(false);
}

void SuitcaseRewardedButton::DoPotOutImageToInto() {
    if (IsActiveAndEnabled()) StartRoutine(PutImageBack());
}

// Adds a stretched child image behind the control, then moves the visible picture onto it and
// makes the original transparent. The colour is copied before the original's alpha drops to 0;
// otherwise the copy would be invisible too.
engine::Routine SuitcaseRewardedButton::PutImageBack() {
    auto* image = GetComponent<engine::Image>();
    if (!image) co_return;
    engine::Entity* clone = engine::World::Get().CreateEntity("back", &GetEntity());
    auto* rt = clone->AddComponent<engine::RectTransform>();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    auto* copy = clone->AddComponent<engine::Image>();
    copy->color = image->color;
    // The copy must not catch touches meant for the control.
    copy->raycastTarget = false;
    co_await engine::WaitForSeconds{0.1f};
    if (!image) co_return;
    clone->GetTransform().SetSiblingIndex(0);
    // Read after the wait, so the copy gets the picture shown at that moment, not the one from the
    // start.
    copy->sprite = image->sprite;
    image->color = {1, 1, 1, 0};
    // Pinned to the bottom: the back stays where it stands while the front opens.
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 0});
    // With both vertical anchors at 0, the size delta is the height itself, so the laid-out height
    // is written in; leaving it at 0 would flatten the image.
    rt->SetSizeDelta({0, image->GetRectTransform().LaidOutRect().height});
    rt->SetPivot({0.5f, 0});
}

// ---- the screen ----

void ScreenPrizeManager::Reflect(engine::Fields& f) {
    f("_chanceToOpenDiamond", _chanceToOpenDiamond)("_itemDiamonds", _itemDiamonds)("_itemCoins", _itemCoins)(
        "_itemSkins", _itemSkins)("_bestAwardContent", _bestAwardContent)(
        "_noThankYouButton", _noThankYouButton)("_nextButton", _nextButton)("_content", _content)(
        "_delayShowChests", _delayShowChests)("_delayNoThanks", _delayNoThanks);
}

std::vector<BasePrizeItem*> ScreenPrizeManager::ChestItems() const {
    std::vector<BasePrizeItem*> items;
    for (const auto& c : _chestItems)
        if (c) items.push_back(c.Get());
    return items;
}

// The last pick (iteration 2) opens what was picked, since no other closed suitcase is left to
// swap with. Before that, a cost above the limit swaps: 500 opens itself, 501 does not. A best
// reward within the limit swaps only while the screen has no skin.
bool ScreenPrizeManager::OpensItself(int iteration, int cost, bool isBestReward, bool hasSkin) {
    return iteration == COUNT_ITEMS - 1 || (cost <= SWAP_COST_LIMIT && (!isBestReward || hasSkin));
}

std::optional<StoreGiftItem> ScreenPrizeManager::BestReward(const std::vector<StoreGiftItem>& items,
                                                            const std::string& giftSkinId,
                                                            const std::function<bool(const StoreGiftItem&)>& locked) {
    // The first locked item other than the gift skin settles the result. With A owned, B locked as
    // the gift skin and C locked, C is returned; with A itself locked the answer is none, even if
    // C is locked as well.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (locked(items[i]) && items[i].Id() != giftSkinId) {
            if (i == 0) return std::nullopt;  // the catalogue's first item (the starting skin) is no prize
            return items[i];
        }
    return std::nullopt;
}

void ScreenPrizeManager::OnEnable() {
    if (auto* a = GetComponent<engine::Animator>()) a->SetTrigger("In");
    // The component is reused between visits, so the count, skin flag and list are reset before
    // Generate() fills them; the reveal starts last because it walks that list.
    _iteration = 0;
    _hasSkin = false;
    _chestItems.clear();
    if (auto* e = _noThankYouButton.Get()) e->SetActive(false);
    if (auto* e = _nextButton.Get()) e->SetActive(false);
    Generate();
    StartRoutine(ShowChests());
}

void ScreenPrizeManager::OnDisable() {
    // The subscriptions go before the suitcases they point at are destroyed.
    _chestListeners.Clear();
    for (auto& c : _chestItems)
        if (c) engine::World::Get().Destroy(&c->GetEntity());
    _chestItems.clear();
}

void ScreenPrizeManager::Close() { GetEntity().SetActive(false); }

// Returns null and adds nothing to the list when the template is missing or its root carries no
// prize component; in the latter case the new entity is destroyed again.
BasePrizeItem* ScreenPrizeManager::Create(const std::shared_ptr<const engine::Template>& t) {
    if (!t) return nullptr;
    engine::Entity* e = engine::Instantiate(*t, _content ? _content.Get() : &GetEntity());
    BasePrizeItem* item = e ? e->GetComponent<BasePrizeItem>() : nullptr;
    if (!item) {
        if (e) engine::World::Get().Destroy(e);
        return nullptr;
    }
    // Named by creation, so each stays addressable when two swap places.
    e->SetName("Suitcase_" + std::to_string(_chestItems.size()));
    if (SuitcaseRewardedButton* button = item->ButtonRewarded())
        _chestListeners.Add(button->OnClicked, this, &ScreenPrizeManager::ChestClicked);
    _chestItems.emplace_back(item);
    // Stays hidden until ShowChests() reaches it.
    item->Hide();
    return item;
}

// Reads the id from the template's root component without creating an entity. The result points
// into _itemSkins, so it is valid only while that list is unchanged.
const std::shared_ptr<const engine::Template>* ScreenPrizeManager::SkinTemplate(const std::string& id) const {
    for (const auto& t : _itemSkins) {
        std::string templateId;
        if (t && engine::ReadRootComponent<PrizeItemSkin>(*t, [&](const PrizeItemSkin& s) { templateId = s.Id(); }) &&
            templateId == id)
            return &t;
    }
    return nullptr;
}

void ScreenPrizeManager::Generate() {
    const auto first = [](const std::vector<std::shared_ptr<const engine::Template>>& list) {
        return list.empty() ? nullptr : list.front();
    };
    for (int i = 0; i < COUNT_ITEMS - 1; ++i) {
        const int r = engine::Random::Range(1, 101);
        // A higher field value makes diamonds rarer: with 50, rolls of 51 to 100 qualify, with 70
        // only 71 to 100. The saved location value must also be 1, otherwise coins are used.
        const bool diamond = r > _chanceToOpenDiamond && Saves::OpenLocation().Value() == 1;
        Create(diamond ? first(_itemDiamonds) : first(_itemCoins));
    }
    const std::optional<StoreGiftItem> best =
        BestReward(StoreGifts::Items(), Saves::GiftSkinId().Value(), &StoreGifts::IsLocked);
    const std::shared_ptr<const engine::Template>* skin = best ? SkinTemplate(best->Id()) : nullptr;
    // The flag is true only if the skin suitcase was really created. A best item without a
    // matching template therefore counts as no skin, and a diamond suitcase takes the third place.
    _hasSkin = skin && Create(*skin);
    if (!_hasSkin) Create(first(_itemDiamonds));
    ShowBestPreview(_hasSkin ? best : std::nullopt);
}

void ScreenPrizeManager::ShowBestPreview(const std::optional<StoreGiftItem>& best) {
    engine::Image* preview = _bestAwardContent.Get();
    if (!preview) return;
    const engine::SpritePtr sprite = best ? best->GiftSprite() : nullptr;
    if (sprite) {
        preview->sprite = sprite;
        preview->texture = best->Portrait();
        preview->GetEntity().SetActive(true);
        return;
    }
    // Without a skin picture, the texture is cleared so that no earlier portrait remains, and the
    // sprite comes from a diamond suitcase. If several exist, the last one in the list with a
    // sprite wins.
    preview->texture = nullptr;
    for (auto& c : _chestItems)
        if (c && c->Id() == "Diamond" && c->Sprite()) preview->sprite = c->Sprite();
}

engine::Routine ScreenPrizeManager::ShowChests() {
    co_await engine::NextFrame{};  // the screen's own children come on after its first components
    // With the default delay the suitcases appear 0, 0.25 and 0.5 seconds after the first frame.
    // Each reference is checked when its turn comes, because time passes between them.
    for (std::size_t i = 0; i < _chestItems.size(); ++i) {
        if (BasePrizeItem* item = _chestItems[i].Get()) item->Show();
        co_await engine::WaitForSeconds{_delayShowChests};
    }
}

void ScreenPrizeManager::ChestClicked(BasePrizeItem& item) {
    if (item.IsLocked()) {
        BasePrizeItem* opened = &item;
        // Uses the count before this pick: 0 for the first, 1 for the second, 2 for the third.
        if (!OpensItself(_iteration, item.Cost(), item.IsBestReward(), _hasSkin)) {
            for (auto& c : _chestItems)
                if (c && c.Get() != &item && c->IsLocked()) {
                    opened = c.Get();
                    engine::Transform& a = item.GetTransform();
                    engine::Transform& b = opened->GetTransform();
                    // Both indices are read before either is changed, since moving one sibling can
                    // shift the other. The suitcase that opens takes the picked one's place, so
                    // the prize appears where the player tapped.
                    const int ia = a.GetSiblingIndex(), ib = b.GetSiblingIndex();
                    a.SetSiblingIndex(ib);
                    b.SetSiblingIndex(ia);
                    break;
                }
        }
        opened->Unlock();
        ++_iteration;
        // Retires the button of the suitcase that opened, which after a swap is not the one
        // clicked; the clicked one stays closed and can be picked later.
        if (SuitcaseRewardedButton* button = opened->ButtonRewarded()) button->SetDeactiveState();
    }
    if (_iteration >= 1) {
        for (auto& c : _chestItems)
            if (c) c->StateSecond();
        if (_iteration >= COUNT_ITEMS) {
            SwitchNoThanksToNext();
        } else if (_iteration == 1 && IsActiveAndEnabled()) {
            // Started by the first pick only; the handle is kept so that the last pick can cancel
            // the wait.
            _noThanks = StartRoutine(ShowNoThanks());
        }
    }
    // Carries the total opened so far. A click on an already open suitcase sends the same number
    // again.
    GameEvents::OpenSuitCase.Raise(_iteration);
}

engine::Routine ScreenPrizeManager::ShowNoThanks() {
    co_await engine::WaitForSeconds{_delayNoThanks};
    if (auto* e = _noThankYouButton.Get()) e->SetActive(true);
}

void ScreenPrizeManager::SwitchNoThanksToNext() {
    // The wait is stopped first: if all suitcases open within the delay, it would otherwise bring
    // the button back beside the next button.
    if (_noThanks) StopRoutine(_noThanks);
    if (auto* e = _noThankYouButton.Get()) e->SetActive(false);
    if (auto* e = _nextButton.Get()) e->SetActive(true);
}

// ---- the keys ----

void PrizeKeys::Reflect(engine::Fields& f) { f("_keys", _keys)("_usedColor", _usedColor); }

void PrizeKeys::OnEnable() {
    Listen(GameEvents::OpenSuitCase, &PrizeKeys::Show);
    // The event comes only with picks, so the keys are reset by hand when the row appears.
    Show(0);
}

void PrizeKeys::Show(int opened) {
    // Repaints the whole row from the count, so repeated events do no harm: with 2 opened of 3,
    // keys 0 and 1 get the used colour and key 2 turns white.
    for (std::size_t i = 0; i < _keys.size(); ++i)
        if (engine::Image* key = _keys[i].Get()) key->color = int(i) < opened ? _usedColor : engine::Color{1, 1, 1, 1};
}

}  // namespace game
