#pragma once
// Field reflection. Each component and record describes its fields once:
//
//   void Reflect(engine::Fields& f) override {
//       f("_speedHide", _speedHide)("_offset", _offset)("_objectHide", _objectHide);
//   }
//
// Reading fills the members from authored JSON and reports every problem as
// "file: /json/path: what is wrong"; writing produces the same JSON shape (inspection, state dumps).
//
// This header only names the JSON type: the codecs reach JSON values through the out-of-line
// helpers below, so the many files that reflect fields do not compile the JSON library. Files that
// build or walk JSON themselves include "engine/content/json.h".
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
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
    explicit Fields(Json& target);

    Mode GetMode() const { return mode_; }
    bool Reading() const { return mode_ == Mode::Read; }
    ReadContext* Context() const { return ctx_; }

    template <class T>
    Fields& operator()(const char* name, T& value) {
        if (mode_ == Mode::Read) {
            const Json* j = Consume(name);
            if (!j) return *this;
            PathScope scope(*ctx_, name);
            FieldCodec<T>::Read(*j, value, *ctx_);
        } else {
            FieldCodec<T>::Write(value, Slot(name));
        }
        return *this;
    }

    // Reports members of the source that no field consumed (reading only). `extra` are keys the
    // caller handles itself ("type", "enabled").
    void CheckUnknown(std::initializer_list<const char*> extra = {});

private:
    const Json* Consume(const char* name);  // the source's member, or null; marks it consumed
    Json& Slot(const char* name);           // the target's member, created null

    Mode mode_;
    ReadContext* ctx_ = nullptr;
    const Json* source_ = nullptr;
    Json* target_ = nullptr;
    std::vector<const char*> consumed_;  // field names are literals: no copy per declared field
};

const char* JsonTypeName(const Json& j);

// What the generic codecs do to JSON values, out of line.
namespace detail {
bool IsNull(const Json& j);
bool IsObject(const Json& j);
void SetNull(Json& out);
void SetString(Json& out, const std::string& text);
// Arrays: the size, or an error ("expected an array, got ...") and false.
bool ArraySize(const Json& j, ReadContext& c, std::size_t& size);
const Json& Item(const Json& j, std::size_t i);
void MakeArray(Json& out, std::size_t size);  // `size` nulls
Json& ItemSlot(Json& out, std::size_t i);
// Objects: the keys in order, or an error and false.
bool ObjectKeys(const Json& j, ReadContext& c, std::vector<std::string>& keys);
const Json& Member(const Json& j, const std::string& key);
void MakeObject(Json& out);
Json& MemberSlot(Json& out, const std::string& key);
// The text member `key` of an object; false when there is none.
bool StringMember(const Json& j, const char* key, std::string& out);
// An enumeration member by name or number; false (with the error) when it is not one.
bool ReadEnum(const Json& j, ReadContext& c, const std::vector<EnumMember>& members, long long& out);
}  // namespace detail

// Reads an object with Reflect into `value`, checking unknown members.
template <Reflectable T>
void ReadReflected(const Json& j, T& value, ReadContext& ctx) {
    if (!detail::IsObject(j)) {
        ctx.Error("expected an object");
        return;
    }
    Fields f(ctx, j);
    value.Reflect(f);
    f.CheckUnknown();
}
template <Reflectable T>
void WriteReflected(const T& value, Json& out) {
    Fields f(out);
    const_cast<T&>(value).Reflect(f);
}

// ---- codecs -------------------------------------------------------------------------------
// Each reads a value from JSON (reporting problems to the context) and writes it back.
// ENGINE_FIELD_CODEC(Type) declares one implemented out of line, in a file that includes json.h.

#define ENGINE_FIELD_CODEC(Type)                                \
    template <>                                                 \
    struct FieldCodec<Type> {                                   \
        static void Read(const Json& j, Type& v, ReadContext& c); \
        static void Write(const Type& v, Json& out);            \
    }
ENGINE_FIELD_CODEC(bool);
ENGINE_FIELD_CODEC(int);
ENGINE_FIELD_CODEC(long long);
ENGINE_FIELD_CODEC(float);
ENGINE_FIELD_CODEC(double);
ENGINE_FIELD_CODEC(std::string);
ENGINE_FIELD_CODEC(Vec2);
ENGINE_FIELD_CODEC(Vec3);
ENGINE_FIELD_CODEC(Vec4);
// Rotations are authored as Euler degrees [x, y, z] (or a quaternion [x, y, z, w]).
ENGINE_FIELD_CODEC(Quat);
// Colours: [r, g, b], [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
ENGINE_FIELD_CODEC(Color);
// Curves: {"keys": [[time, value], [time, value, inTangent, outTangent], {"time":..,"value":..}]}
ENGINE_FIELD_CODEC(AnimationCurve);
// Gradients: {"colorKeys": [{"color": [..], "time": t}], "alphaKeys": [{"alpha": a, "time": t}],
// "mode": "Blend"|"Fixed"}
ENGINE_FIELD_CODEC(Gradient);
// Raw JSON passes through untouched (free-form data a component interprets itself).
ENGINE_FIELD_CODEC(Json);

// Enumerations by member name or number.
template <ReflectedEnum E>
struct FieldCodec<E> {
    static void Read(const Json& j, E& v, ReadContext& c) {
        long long n = 0;
        if (detail::ReadEnum(j, c, EnumMembers<E>(), n)) v = static_cast<E>(n);
    }
    static void Write(const E& v, Json& out) { detail::SetString(out, EnumName(v)); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(const Json& j, std::vector<T>& v, ReadContext& c) {
        std::size_t n = 0;
        if (!detail::ArraySize(j, c, n)) return;
        v.clear();
        v.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            PathScope s(c, std::to_string(i));
            FieldCodec<T>::Read(detail::Item(j, i), v[i], c);
        }
    }
    static void Write(const std::vector<T>& v, Json& out) {
        detail::MakeArray(out, v.size());
        for (std::size_t i = 0; i < v.size(); ++i) FieldCodec<T>::Write(v[i], detail::ItemSlot(out, i));
    }
};

template <class T>
struct FieldCodec<std::map<std::string, T>> {
    static void Read(const Json& j, std::map<std::string, T>& v, ReadContext& c) {
        std::vector<std::string> keys;
        if (!detail::ObjectKeys(j, c, keys)) return;
        v.clear();
        for (auto& key : keys) {
            PathScope s(c, key);
            FieldCodec<T>::Read(detail::Member(j, key), v[key], c);
        }
    }
    static void Write(const std::map<std::string, T>& v, Json& out) {
        detail::MakeObject(out);
        for (auto& [k, e] : v) FieldCodec<T>::Write(e, detail::MemberSlot(out, k));
    }
};

// Plain structs with their own Reflect, authored inline as objects.
template <class T>
    requires(Reflectable<T> && !std::is_base_of_v<Object, T>)
struct FieldCodec<T> {
    static void Read(const Json& j, T& v, ReadContext& c) { ReadReflected(j, v, c); }
    static void Write(const T& v, Json& out) { WriteReflected(v, out); }
};

namespace detail {
bool ParseRef(const Json& j, ReadContext& c, std::string& path, std::string& type);
std::string RefDescription(const Object* target);
void SetRef(Json& out, const std::string& description);  // {"ref": description}
}  // namespace detail

// References to objects of the same template or scene: {"ref": "Path/To/Child#ComponentType"}.
// Ref<Entity> takes the entity; Ref<T> the named component or the first component that is a T.
template <class T>
struct FieldCodec<Ref<T>> {
    static void Read(const Json& j, Ref<T>& v, ReadContext& c) {
        if (detail::IsNull(j)) {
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
    static void Write(const Ref<T>& v, Json& out);
    static std::string Assign(Ref<T>& v, Entity& e, Component* named);
};

// Assets by path: settings records and templates, {"asset": "settings/player.json"} or the path text.
namespace detail {
std::shared_ptr<Record> LoadRecordForField(const std::string& path, ReadContext& c);
std::shared_ptr<const Template> LoadTemplateForField(const std::string& path, ReadContext& c);
bool ParseAssetPath(const Json& j, ReadContext& c, std::string& path);
void SetAsset(Json& out, const std::string& path);  // {"asset": path}
const std::string& RecordPath(const Record& r);
const std::string& TemplatePath(const Template& t);
}  // namespace detail

template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Record, std::remove_const_t<T>>>> {
    static void Read(const Json& j, std::shared_ptr<T>& v, ReadContext& c) {
        if (detail::IsNull(j)) {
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
    static void Write(const std::shared_ptr<T>& v, Json& out) {
        if (v) detail::SetAsset(out, detail::RecordPath(*v));
        else detail::SetNull(out);
    }
};

template <>
struct FieldCodec<std::shared_ptr<const Template>> {
    static void Read(const Json& j, std::shared_ptr<const Template>& v, ReadContext& c);
    static void Write(const std::shared_ptr<const Template>& v, Json& out);
};

}  // namespace engine

#include "engine/content/fields_ref.h"
