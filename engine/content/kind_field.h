#pragma once
// Fields holding an object of a registered kind (see kinds.h), authored with its kind's name:
//   "_sequences": [ {"type": "WaitForSecondFloat", "_time": 0.5}, {"type": "WaitOneFrame"} ]
// The base needs `using KindRegistry = engine::Kinds<Base>;` and a virtual Reflect(Fields&).
#include <memory>

#include "engine/content/fields.h"
#include "engine/content/kinds.h"

namespace engine {

template <class Base>
concept AuthoredKind = std::is_same_v<typename Base::KindRegistry, Kinds<Base>> && Reflectable<Base>;

template <AuthoredKind Base>
struct FieldCodec<std::unique_ptr<Base>> {
    static void Read(const Json& j, std::unique_ptr<Base>& v, ReadContext& c) {
        if (!detail::IsObject(j)) {
            c.Error(std::string("expected an object with a \"type\", got ") + JsonTypeName(j));
            return;
        }
        std::string type;
        if (!detail::StringMember(j, "type", type)) {
            c.Error("needs its \"type\"");
            return;
        }
        v = Kinds<Base>::Create(type);
        if (!v) {
            PathScope s(c, "type");
            std::string known;
            for (auto& n : Kinds<Base>::Names()) known += (known.empty() ? "" : ", ") + n;
            c.Error("unknown type \"" + type + "\" (known: " + known + ")");
            return;
        }
        Fields f(c, j);
        v->Reflect(f);
        f.CheckUnknown({"type"});
    }
    static void Write(const std::unique_ptr<Base>& v, Json& out) {
        if (!v) {
            detail::SetNull(out);
            return;
        }
        Fields f(out);
        v->Reflect(f);
        detail::SetString(detail::MemberSlot(out, "type"), Kinds<Base>::NameOf(*v));
    }
};

}  // namespace engine
