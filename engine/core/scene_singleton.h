#pragma once
// The one component of a kind that others reach through T::Instance() (managers, the panel
// switcher). The component claims the slot when it wakes; the slot reads null from the moment
// its teardown begins, so nobody needs to release it by hand.
//
//   class UI : public engine::Component, public engine::SceneSingleton<UI> { ... };
//   void UI::Awake() { ClaimInstance(this); }                   // an earlier live one keeps the slot
//   if (UI* ui = UI::Instance()) ui->Open(PanelId::Store);
//
// Claim::TakeOver lets the newest replace the old one; Lookup::FindInScene makes Instance() fall
// back on the first such component of the loaded scenes (which then holds the slot).
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

enum class SingletonLookup { Claimed, FindInScene };

template <class T, SingletonLookup lookup = SingletonLookup::Claimed>
class SceneSingleton {
public:
    enum class Claim { KeepFirst, TakeOver };

    static T* Instance() {
        T* t = Live();
        if (t || lookup != SingletonLookup::FindInScene) return t;
        if (World* w = World::Current()) Slot().Reset(w->FindObjectOfType<T>());
        return Live();
    }

protected:
    // Makes `self` the instance; with KeepFirst a live earlier one keeps the slot. True when
    // `self` holds it afterwards.
    static bool ClaimInstance(T* self, Claim claim = Claim::KeepFirst) {
        T* current = Live();
        if (current && current != self && claim == Claim::KeepFirst) return false;
        Slot().Reset(self);
        return true;
    }

    // True when `self` claimed the slot, even while it is being torn down (for cleanup that only
    // the real instance does in its OnDestroy).
    static bool HoldsInstance(const T* self) { return self && Slot().Get() == self; }

private:
    static T* Live() {
        T* t = Slot().Get();
        // A component being torn down no longer answers (it exists until its entity is deleted).
        return t && !t->Destroying() ? t : nullptr;
    }
    static Ref<T>& Slot() {
        static Ref<T> slot;
        return slot;
    }
};

}  // namespace engine
