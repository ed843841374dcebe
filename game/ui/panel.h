#pragma once
// The contract every screen fulfils, and the parts of a panel the switcher talks to.
#include <memory>

#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/core/enums.h"
#include "game/core/saves/data_provider.h"

namespace game {

using DataPtr = std::shared_ptr<const IDataProvider>;

class IPanel {
public:
    virtual ~IPanel() = default;
    virtual int Id() const = 0;
    virtual engine::Routine Show() = 0;
    virtual engine::Routine Hide() = 0;
    virtual engine::Entity& PanelEntity() const = 0;
    template <class T>
    T* GetComponent() const {
        return PanelEntity().GetComponent<T>();
    }
};

// A component of a panel that wants the data record passed with the open request.
class IDataConsumer {
public:
    virtual ~IDataConsumer() = default;
    virtual void SetData(const DataPtr& data) = 0;
};

// A panel part that must be torn down after hiding; its panel is created anew on the next open.
class IDestroyable {
public:
    virtual ~IDestroyable() = default;
    virtual void Destroy() = 0;
};

class Panel : public engine::Component, public IPanel {
public:
    void Reflect(engine::Fields& f) override;  // "_id"

    int Id() const override { return static_cast<int>(_id); }
    void SetId(PanelId id) { _id = id; }
    // The game's panels switch their objects on and off at once.
    engine::Routine Show() override;
    engine::Routine Hide() override;
    engine::Entity& PanelEntity() const override { return GetEntity(); }

private:
    PanelId _id = PanelId::Loading;
};

}  // namespace game
