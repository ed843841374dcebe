#pragma once
// The edible contract: what the heroine's trigger dispatch takes from a pickup she runs through.
#include "game/core/enums.h"

namespace game {

class ISubjects {
public:
    virtual ~ISubjects() = default;
    // The signed health amount; also starts the pickup's own reaction.
    virtual int TakeSubject() = 0;
    virtual EatType GetEatType() const = 0;
    virtual void SetEatType(EatType type) = 0;
};

}  // namespace game
