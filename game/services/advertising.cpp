/*
 * Holds the process-wide state behind the ad component, the callback queue and the pending
 * rewards, as function-local statics built on first use. The surviving instance empties them when
 * it wakes and drops the rewards when it is destroyed.
 */
#include "game/services/advertising.h"

#include "game/services/process_service.h"

namespace game {

engine::ConcurrentQueue<CallbackTypes>& Advertising::CallbacksToDispatch() {
    static engine::ConcurrentQueue<CallbackTypes> queue;
    return queue;
}

std::function<void()>& Advertising::ActionCallback() {
    static std::function<void()> callback;
    return callback;
}

std::optional<std::vector<std::function<void()>>>& Advertising::ActionsCallback() {
    static std::optional<std::vector<std::function<void()>>> callbacks;
    return callbacks;
}

void Advertising::Awake() {
    if (!KeepForProcess(*this, ClaimInstance(this))) return;
    // Whatever a network of an earlier world left queued belongs to nobody now.
    CallbacksToDispatch().Clear();
    ActionCallback() = nullptr;
    ActionsCallback().reset();
}

void Advertising::OnDestroy() {
    // A duplicate being removed must not wipe the reward that the live instance still owes.
    if (!HoldsInstance(this)) return;
    ActionCallback() = nullptr;
    ActionsCallback().reset();
}

bool Advertising::IsInstance() const { return HoldsInstance(this) && !Destroying(); }

}  // namespace game
