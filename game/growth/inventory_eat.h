#pragma once
// The heroine's food counter for one run: burgers and broccoli, reported to analytics when she wins.
#include <string>

#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class ISubjects;

class InventoryEat : public engine::Component {
public:
    // The food event is only sent for the first levels.
    static constexpr int LAST_LEVEL_FOOD_EVENT = 9;

    void Reflect(engine::Fields& f) override { f("_countBurger", _countBurger)("_countBrocoli", _countBrocoli); }

    // Counts a pickup she just took: Burger and Broccole only (the big ones are not counted).
    void AddToInventoryEat(const ISubjects& subjects);

    int CountBurger() const { return _countBurger; }
    int CountBrocoli() const { return _countBrocoli; }
    // {"burgers": n, "broccoli": n}
    engine::Json ToJson() const;

protected:
    void Start() override;

private:
    void OnGameWinAnalytics();

    int _countBurger = 0;
    int _countBrocoli = 0;
};

}  // namespace game
