/*
 * Turns a live reference into its {"ref": ...} form and, in the other direction, binds a field to
 * the entity or component it resolved to.
 */
#pragma once
// Out-of-line parts of the Ref codec (they need complete Entity and Component types).
#include "engine/core/component.h"
#include "engine/core/entity.h"

namespace engine {

template <class T>
void FieldCodec<Ref<T>>::Write(const Ref<T>& v, Json& out) {
    T* t = v.Get();
    if (!t) {
        detail::SetNull(out);
        return;
    }
    const Object* obj = nullptr;
    // A T outside the Object hierarchy has to be polymorphic for this cast to compile.
    if constexpr (std::is_base_of_v<Object, T>) obj = t;
    else obj = dynamic_cast<const Object*>(t);
    detail::SetRef(out, detail::RefDescription(obj));
}

template <class T>
std::string FieldCodec<Ref<T>>::Assign(Ref<T>& v, Entity& e, Component* named) {
    if constexpr (std::is_same_v<T, Entity>) {
        if (named) return "a component was named but the field takes an entity";
        v.Reset(&e);
        return "";
    } else {
        T* found = nullptr;
        // A named component of the wrong type is an error, with no fallback to another that fits.
        if (named) found = dynamic_cast<T*>(named);
        else found = e.GetComponent<T>();
        if (!found) return "\"" + e.Name() + "\" has no component of the field's type";
        v.Reset(found);
        return "";
    }
}

}  // namespace engine
