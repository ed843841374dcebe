#pragma once
// Field reflection. Each component and record describes its fields once:
//
//   void Reflect(engine::Fields& f) override {
//       f("_speedHide", _speedHide)("_offset", _offset)("_objectHide", _objectHide);
//   }
//
// Reading fills the members from authored JSON and reports every problem as
// "file: /json/path: what is wrong"; writing produces the same JSON shape (inspection, state dumps).
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/content/curve.h"
#include "engine/content/enum.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

using Json = nlohmann::json;

class Entity;
class Component;
class Record;
class Template;
class Fields;

// A reference inside a template, resolved once the whole entity tree exists.
struct RefRequest {
    std::string path;           // "Child/Grandchild", "." (own entity), "./Child"
    std::string componentType;  // after '#', may be empty
    std::string jsonPath;       // where it was written, for errors
    // Receives the entity found and the component named by componentType (or null); returns an
    // error text when the target does not fit the field ("" when it does).
    std::function<std::string(Entity&, Component*)> assign;
};

// Where reading happens and what went wrong.
class ReadContext {
public:
    explicit ReadContext(std::string file) : file_(std::move(file)) {}

    const std::string& File() const { return file_; }
    void Push(const std::string& segment) { path_.push_back(segment); }
    void Pop() { path_.pop_back(); }
    std::string JsonPath() const;
    void Error(const std::string& message);  // adds "file: /path: message"
    void ErrorAt(const std::string& jsonPath, const std::string& message);
    void Report(const std::string& line) { errors_.push_back(line); }  // already "file: /path: what"
    const std::vector<std::string>& Errors() const { return errors_; }
    bool Failed() const { return !errors_.empty(); }
    std::string ErrorText() const;  // all errors, one per line

    // Set while a template or scene is being built; null for settings records.
    std::function<void(RefRequest)> onRef;

private:
    std::string file_;
    std::vector<std::string> path_;
    std::vector<std::string> errors_;
};

// Scoped JSON path segment.
struct PathScope {
    PathScope(ReadContext& c, const std::string& s) : ctx(c) { ctx.Push(s); }
    ~PathScope() { ctx.Pop(); }
    ReadContext& ctx;
};

template <class T, class Enable = void>
struct FieldCodec;

template <class T>
concept Reflectable = requires(T& t, Fields& f) { t.Reflect(f); };

class Fields {
public:
    enum class Mode { Read, Write };
    // Reading from `source` (an object); fields not present keep their defaults.
    Fields(ReadContext& ctx, const Json& source) : mode_(Mode::Read), ctx_(&ctx), source_(&source) {}
    // Writing into `target` (becomes an object).
    explicit Fields(Json& target) : mode_(Mode::Write), target_(&target) {
        if (!target_->is_object()) *target_ = Json::object();
    }

    Mode GetMode() const { return mode_; }
    bool Reading() const { return mode_ == Mode::Read; }
    ReadContext* Context() const { return ctx_; }

    template <class T>
    Fields& operator()(const char* name, T& value) {
        if (mode_ == Mode::Read) {
            consumed_.push_back(name);
            auto it = source_->find(name);
            if (it == source_->end()) return *this;
            PathScope scope(*ctx_, name);
            FieldCodec<T>::Read(*it, value, *ctx_);
        } else {
            (*target_)[name] = FieldCodec<T>::Write(value);
        }
        return *this;
    }

    // Reports members of the source that no field consumed (reading only). `extra` are keys the
    // caller handles itself ("type", "enabled").
    void CheckUnknown(std::initializer_list<const char*> extra = {});

private:
    Mode mode_;
    ReadContext* ctx_ = nullptr;
    const Json* source_ = nullptr;
    Json* target_ = nullptr;
    std::vector<std::string> consumed_;
};

// Reads an object with Reflect into `value`, checking unknown members.
template <Reflectable T>
void ReadReflected(const Json& j, T& value, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected an object");
        return;
    }
    Fields f(ctx, j);
    value.Reflect(f);
    f.CheckUnknown();
}
template <Reflectable T>
Json WriteReflected(const T& value) {
    Json j = Json::object();
    Fields f(j);
    const_cast<T&>(value).Reflect(f);
    return j;
}

const char* JsonTypeName(const Json& j);

// ---- codecs -------------------------------------------------------------------------------

template <>
struct FieldCodec<bool> {
    static void Read(const Json& j, bool& v, ReadContext& c);
    static Json Write(const bool& v) { return v; }
};
template <>
struct FieldCodec<int> {
    static void Read(const Json& j, int& v, ReadContext& c);
    static Json Write(const int& v) { return v; }
};
template <>
struct FieldCodec<long long> {
    static void Read(const Json& j, long long& v, ReadContext& c);
    static Json Write(const long long& v) { return v; }
};
template <>
struct FieldCodec<float> {
    static void Read(const Json& j, float& v, ReadContext& c);
    static Json Write(const float& v) { return v; }
};
template <>
struct FieldCodec<double> {
    static void Read(const Json& j, double& v, ReadContext& c);
    static Json Write(const double& v) { return v; }
};
template <>
struct FieldCodec<std::string> {
    static void Read(const Json& j, std::string& v, ReadContext& c);
    static Json Write(const std::string& v) { return v; }
};
template <>
struct FieldCodec<Vec2> {
    static void Read(const Json& j, Vec2& v, ReadContext& c);
    static Json Write(const Vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<Vec3> {
    static void Read(const Json& j, Vec3& v, ReadContext& c);
    static Json Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<Vec4> {
    static void Read(const Json& j, Vec4& v, ReadContext& c);
    static Json Write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Rotations are authored as Euler degrees [x, y, z] (or a quaternion [x, y, z, w]).
template <>
struct FieldCodec<Quat> {
    static void Read(const Json& j, Quat& v, ReadContext& c);
    static Json Write(const Quat& v);
};
// Colours: [r, g, b], [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static void Read(const Json& j, Color& v, ReadContext& c);
    static Json Write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};
// Curves: {"keys": [[time, value], [time, value, inTangent, outTangent], {"time":..,"value":..}]}
template <>
struct FieldCodec<AnimationCurve> {
    static void Read(const Json& j, AnimationCurve& v, ReadContext& c);
    static Json Write(const AnimationCurve& v);
};
// Gradients: {"colorKeys": [{"color": [..], "time": t}], "alphaKeys": [{"alpha": a, "time": t}],
// "mode": "Blend"|"Fixed"}
template <>
struct FieldCodec<Gradient> {
    static void Read(const Json& j, Gradient& v, ReadContext& c);
    static Json Write(const Gradient& v);
};
// Raw JSON passes through untouched (free-form data a component interprets itself).
template <>
struct FieldCodec<Json> {
    static void Read(const Json& j, Json& v, ReadContext&) { v = j; }
    static Json Write(const Json& v) { return v; }
};

// Enumerations by member name or number.
template <ReflectedEnum E>
struct FieldCodec<E> {
    static void Read(const Json& j, E& v, ReadContext& c) {
        if (j.is_string()) {
            if (auto e = EnumFromName<E>(j.get<std::string>())) v = *e;
            else c.Error("unknown member \"" + j.get<std::string>() + "\" (one of " + detail::JoinEnumNames(EnumMembers<E>()) + ")");
        } else if (j.is_number_integer()) {
            long long n = j.get<long long>();
            if (EnumHasValue<E>(n)) v = static_cast<E>(n);
            else c.Error("no member has the value " + std::to_string(n));
        } else {
            c.Error(std::string("expected an enum member name or number, got ") + JsonTypeName(j));
        }
    }
    static Json Write(const E& v) { return EnumName(v); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(const Json& j, std::vector<T>& v, ReadContext& c) {
        if (!j.is_array()) {
            c.Error(std::string("expected an array, got ") + JsonTypeName(j));
            return;
        }
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            PathScope s(c, std::to_string(i));
            FieldCodec<T>::Read(j[i], v[i], c);
        }
    }
    static Json Write(const std::vector<T>& v) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(FieldCodec<T>::Write(e));
        return a;
    }
};

template <class T>
struct FieldCodec<std::map<std::string, T>> {
    static void Read(const Json& j, std::map<std::string, T>& v, ReadContext& c) {
        if (!j.is_object()) {
            c.Error(std::string("expected an object, got ") + JsonTypeName(j));
            return;
        }
        v.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            PathScope s(c, it.key());
            FieldCodec<T>::Read(it.value(), v[it.key()], c);
        }
    }
    static Json Write(const std::map<std::string, T>& v) {
        Json o = Json::object();
        for (auto& [k, e] : v) o[k] = FieldCodec<T>::Write(e);
        return o;
    }
};

// Plain structs with their own Reflect, authored inline as objects.
template <class T>
    requires(Reflectable<T> && !std::is_base_of_v<Object, T>)
struct FieldCodec<T> {
    static void Read(const Json& j, T& v, ReadContext& c) { ReadReflected(j, v, c); }
    static Json Write(const T& v) { return WriteReflected(v); }
};

namespace detail {
bool ParseRef(const Json& j, ReadContext& c, std::string& path, std::string& type);
std::string RefDescription(const Object* target);
}  // namespace detail

// References to objects of the same template or scene: {"ref": "Path/To/Child#ComponentType"}.
// Ref<Entity> takes the entity; Ref<T> the named component or the first component that is a T.
template <class T>
struct FieldCodec<Ref<T>> {
    static void Read(const Json& j, Ref<T>& v, ReadContext& c) {
        if (j.is_null()) {
            v.Reset();
            return;
        }
        RefRequest r;
        if (!detail::ParseRef(j, c, r.path, r.componentType)) return;
        if (!c.onRef) {
            c.Error("references are only allowed inside templates and scenes");
            return;
        }
        r.jsonPath = c.JsonPath();
        Ref<T>* target = &v;
        r.assign = [target](Entity& e, Component* named) -> std::string { return Assign(*target, e, named); };
        c.onRef(std::move(r));
    }
    static Json Write(const Ref<T>& v);
    static std::string Assign(Ref<T>& v, Entity& e, Component* named);
};

// Assets by path: settings records and templates, {"asset": "settings/player.json"} or the path text.
namespace detail {
std::shared_ptr<Record> LoadRecordForField(const std::string& path, ReadContext& c);
std::shared_ptr<const Template> LoadTemplateForField(const std::string& path, ReadContext& c);
bool ParseAssetPath(const Json& j, ReadContext& c, std::string& path);
const std::string& RecordPath(const Record& r);
const std::string& TemplatePath(const Template& t);
}  // namespace detail

template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Record, std::remove_const_t<T>>>> {
    static void Read(const Json& j, std::shared_ptr<T>& v, ReadContext& c) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        std::string path;
        if (!detail::ParseAssetPath(j, c, path)) return;
        auto r = detail::LoadRecordForField(path, c);
        if (!r) return;
        auto typed = std::dynamic_pointer_cast<std::remove_const_t<T>>(r);
        if (!typed) {
            c.Error("\"" + path + "\" is not a record of the expected type");
            return;
        }
        v = typed;
    }
    static Json Write(const std::shared_ptr<T>& v) {
        return v ? Json{{"asset", detail::RecordPath(*v)}} : Json(nullptr);
    }
};

template <>
struct FieldCodec<std::shared_ptr<const Template>> {
    static void Read(const Json& j, std::shared_ptr<const Template>& v, ReadContext& c) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        std::string path;
        if (!detail::ParseAssetPath(j, c, path)) return;
        v = detail::LoadTemplateForField(path, c);
    }
    static Json Write(const std::shared_ptr<const Template>& v) {
        return v ? Json{{"asset", detail::TemplatePath(*v)}} : Json(nullptr);
    }
};

}  // namespace engine

#include "engine/content/fields_ref.h"
