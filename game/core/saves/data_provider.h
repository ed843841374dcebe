#pragma once
// The typed bag of values handed to panels when they open and to movement states when they start:
// a fixed, ordered list of values of mixed types. GetData<T>() answers the first value of type T,
// or T's zero value (0, false, "", an empty record, null) when there is none.
//
//   DataProvider data(7, "x", &player);
//   data.GetData<int>();              // 7
//   data.GetData<std::string>();      // "x"   (text literals are kept as std::string)
//   data.GetData<float>();            // 0
//   data.GetData<IObstacle*>();       // engine objects match by dynamic type, derived included
//
// Engine objects (components, entities) are held weakly: a destroyed one reads as null. Records
// given as shared_ptr match shared_ptr requests of any base they derive from.
#include <any>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/content/record.h"
#include "engine/core/object.h"

namespace game {

struct DataValue {
    std::any value;                                // exact-type match
    engine::Ref<engine::Object> object;            // set for engine objects
    std::shared_ptr<const engine::Record> record;  // set for records
    bool isObject = false;
};

class IDataProvider {
public:
    virtual ~IDataProvider() = default;
    virtual const std::vector<DataValue>& Values() const = 0;

    template <class T>
    T GetData() const;
};

class DataProvider : public IDataProvider {
public:
    DataProvider() = default;
    template <class... Args>
        requires(sizeof...(Args) > 0 && !(sizeof...(Args) == 1 && (std::is_same_v<std::decay_t<Args>, DataProvider> && ...)))
    explicit DataProvider(Args&&... values) {
        _values.reserve(sizeof...(Args));
        (Add(std::forward<Args>(values)), ...);
    }

    const std::vector<DataValue>& Values() const override { return _values; }

private:
    template <class V>
    void Add(V&& v);

    std::vector<DataValue> _values;
};

namespace data_detail {
template <class T>
struct IsSharedPtr : std::false_type {};
template <class U>
struct IsSharedPtr<std::shared_ptr<U>> : std::true_type {
    using Element = U;
};
template <class T>
constexpr bool IsRecordPtr() {
    if constexpr (IsSharedPtr<T>::value)
        return std::is_base_of_v<engine::Record, std::remove_cv_t<typename IsSharedPtr<T>::Element>>;
    else
        return false;
}
template <class T>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<engine::Ref<U>> : std::true_type {
    using Element = U;
};
}  // namespace data_detail

template <class V>
void DataProvider::Add(V&& v) {
    using D = std::decay_t<V>;
    DataValue entry;
    if constexpr (std::is_array_v<std::remove_reference_t<V>>) {
        entry.value = std::string(v);  // text literals
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        entry.value = std::string(v ? v : "");
    } else if constexpr (std::is_pointer_v<D> &&
                         std::is_base_of_v<engine::Object, std::remove_cv_t<std::remove_pointer_t<D>>>) {
        entry.object.Reset(const_cast<engine::Object*>(static_cast<const engine::Object*>(v)));
        entry.isObject = true;
    } else if constexpr (data_detail::IsRef<D>::value) {
        entry.object.Reset(static_cast<engine::Object*>(v.Get()));
        entry.isObject = true;
    } else if constexpr (data_detail::IsRecordPtr<D>()) {
        entry.record = v;
        entry.value = v;
    } else {
        entry.value = D(std::forward<V>(v));
    }
    _values.push_back(std::move(entry));
}

template <class T>
T IDataProvider::GetData() const {
    for (const DataValue& entry : Values()) {
        if constexpr (std::is_pointer_v<T> && std::is_polymorphic_v<std::remove_pointer_t<T>>) {
            if (entry.isObject) {
                if (engine::Object* o = entry.object.Get())
                    if (auto* t = dynamic_cast<T>(o)) return t;
                continue;
            }
        } else if constexpr (data_detail::IsRef<T>::value) {
            using U = typename data_detail::IsRef<T>::Element;
            if (entry.isObject) {
                if (engine::Object* o = entry.object.Get())
                    if (auto* t = dynamic_cast<U*>(o)) return T(t);
                continue;
            }
        } else if constexpr (data_detail::IsSharedPtr<T>::value) {
            using U = typename data_detail::IsSharedPtr<T>::Element;
            if constexpr (std::is_polymorphic_v<U> && std::is_const_v<U>) {
                if (entry.record)
                    if (auto r = std::dynamic_pointer_cast<U>(entry.record)) return r;
            }
        }
        if (auto* exact = std::any_cast<T>(&entry.value)) return *exact;
    }
    return T{};
}

}  // namespace game
