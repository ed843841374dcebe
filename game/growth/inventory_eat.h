#pragma once
// The heroine's food counter for one run: burgers and broccoli, reported to analytics when she wins,
// and, for whoever reads the run's snapshot, every pickup she took by kind.
#include <map>
#include <string>

#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/core/enums.h"

namespace game {

class ISubjects;

class InventoryEat : public engine::Component {
public:
    // The food event is only sent for the first levels.
    static constexpr int LAST_LEVEL_FOOD_EVENT = 9;

    void Reflect(engine::Fields& f) override { f("_countBurger", _countBurger)("_countBrocoli", _countBrocoli); }

    // Counts a pickup she just took: for analytics Burger and Broccole only (not the big ones, not
    // the other diet food), and every kind in Eaten.
    void AddToInventoryEat(const ISubjects& subjects);

    int CountBurger() const { return _countBurger; }
    int CountBrocoli() const { return _countBrocoli; }
    int Eaten(EatType type) const;
    // {"burgers": n, "broccoli": n, "eaten": {"Burger": n, "BroccoleBig": n, ...}}: the analytics
    // counts, and beside them what explains a health change they leave out.
    engine::Json ToJson() const;

protected:
    void Start() override;

private:
    void OnGameWinAnalytics();

    int _countBurger = 0;
    int _countBrocoli = 0;
    std::map<EatType, int> _eaten;
};

}  // namespace game
