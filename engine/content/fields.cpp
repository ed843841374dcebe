/*
 * Converts between JSON and C++ values through one FieldCodec per type, and gathers readable
 * errors on the way. Bad content does not throw here: a codec reports to the ReadContext, which
 * prefixes the file and the current JSON path, and reading goes on so that one pass can report
 * several mistakes. Callers therefore have to ask the context whether anything failed before they
 * use the result. Fields notes which names were asked for, so CheckUnknown can report the rest
 * once reading is finished. Asset fields call back into Assets, which may read further files in
 * turn.
 */
#include "engine/content/fields.h"

#include <algorithm>
#include <cmath>

#include "engine/content/json.h"

#include "engine/content/assets.h"
#include "engine/content/template.h"

namespace engine {

std::string ReadContext::JsonPath() const {
    // The document itself is "" so that callers can append "/field".
    std::string p;
    // Joins the open scopes, outermost first: "keys", "2", "time" gives "/keys/2/time".
    for (auto& s : path_) p += "/" + s;
    return p;
}

void ReadContext::Error(const std::string& message) {
    std::string p = JsonPath();
    errors_.push_back(file_ + ": " + (p.empty() ? "/" : p) + ": " + message);
}

// Takes the path as given and ignores the scopes currently open, for callers that already know the
// full location.
void ReadContext::ErrorAt(const std::string& jsonPath, const std::string& message) {
    errors_.push_back(file_ + ": " + jsonPath + ": " + message);
}

std::string ReadContext::ErrorText() const {
    std::string t;
    for (auto& e : errors_) {
        if (!t.empty()) t += "\n";
        t += e;
    }
    return t;
}

Fields::Fields(Json& target) : mode_(Mode::Write), target_(&target) {
    // An existing object keeps its members and is added to; a target of another kind is replaced
    // by an empty object.
    if (!target_->is_object()) *target_ = Json::object();
}

const Json* Fields::Consume(const char* name) {
    // Recorded before the lookup, so an absent field counts as known as well. The pointer is kept,
    // not the text, so the name must outlive this Fields; a string literal does.
    consumed_.push_back(name);
    auto it = source_->find(name);
    return it == source_->end() ? nullptr : &*it;
}

// Indexing by a name that isn't there yet inserts a null member, and the caller then fills it.
Json& Fields::Slot(const char* name) { return (*target_)[name]; }

// Has to run after the fields have been read, since it compares the document with the names
// consumed so far; called earlier it would report valid fields. `extra` names members that were
// handled elsewhere. Does nothing when writing.
void Fields::CheckUnknown(std::initializer_list<const char*> extra) {
    if (mode_ != Mode::Read || !source_->is_object()) return;
    for (auto it = source_->begin(); it != source_->end(); ++it) {
        const std::string& key = it.key();
        bool known = std::any_of(consumed_.begin(), consumed_.end(), [&key](const char* n) { return key == n; });
        for (const char* e : extra) known = known || key == e;
        if (!known) {
            // Opens a scope for the key so that the error points at the offending member and not
            // at the object around it.
            PathScope s(*ctx_, key);
            ctx_->Error("unknown field");
        }
    }
}

// The results carry their article so that they fit after "got" in the error messages.
const char* JsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        default: return "an unsupported value";
    }
}

static void Expected(ReadContext& c, const char* what, const Json& j) {
    c.Error(std::string("expected ") + what + ", got " + JsonTypeName(j));
}

namespace detail {
bool IsNull(const Json& j) { return j.is_null(); }
bool IsObject(const Json& j) { return j.is_object(); }
void SetNull(Json& out) { out = nullptr; }
void SetString(Json& out, const std::string& text) { out = text; }

// `size` is set only when true is returned.
bool ArraySize(const Json& j, ReadContext& c, std::size_t& size) {
    if (!j.is_array()) {
        c.Error(std::string("expected an array, got ") + JsonTypeName(j));
        return false;
    }
    size = j.size();
    return true;
}
// Does no bounds check: `i` must be below the size reported by ArraySize.
const Json& Item(const Json& j, std::size_t i) { return j[i]; }
void MakeArray(Json& out, std::size_t size) {
    out = Json::array();
    // The nulls create the elements up front, so that ItemSlot can return a reference for each
    // index below `size`.
    for (std::size_t i = 0; i < size; ++i) out.push_back(nullptr);
}
Json& ItemSlot(Json& out, std::size_t i) { return out[i]; }

// Appends to `keys` without clearing it first.
bool ObjectKeys(const Json& j, ReadContext& c, std::vector<std::string>& keys) {
    if (!j.is_object()) {
        c.Error(std::string("expected an object, got ") + JsonTypeName(j));
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return true;
}
// `at` throws when the key is missing, so pass keys obtained from ObjectKeys.
const Json& Member(const Json& j, const std::string& key) { return j.at(key); }
void MakeObject(Json& out) { out = Json::object(); }
Json& MemberSlot(Json& out, const std::string& key) { return out[key]; }

// A quiet probe: a missing or non-string member gives false without recording an error.
bool StringMember(const Json& j, const char* key, std::string& out) {
    if (!j.is_object()) return false;
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// Accepts a member's exact name or its number, and sets `out` only on a match. With the members
// None, Start, Eats = 5 and Glass, both "Glass" and 6 give 6, while 3 is refused because no member
// has that value. A number written as 5.0 is refused too, as it is not stored as an integer.
bool ReadEnum(const Json& j, ReadContext& c, const std::vector<EnumMember>& members, long long& out) {
    if (j.is_string()) {
        const auto& name = j.get_ref<const std::string&>();
        for (auto& m : members)
            if (m.name == name) {
                out = m.value;
                return true;
            }
        c.Error("unknown member \"" + name + "\" (one of " + JoinEnumNames(members) + ")");
        return false;
    }
    if (j.is_number_integer()) {
        const long long n = j.get<long long>();
        for (auto& m : members)
            if (m.value == n) {
                out = n;
                return true;
            }
        c.Error("no member has the value " + std::to_string(n));
        return false;
    }
    c.Error(std::string("expected an enum member name or number, got ") + JsonTypeName(j));
    return false;
}
}  // namespace detail

void FieldCodec<bool>::Write(const bool& v, Json& out) { out = v; }
void FieldCodec<int>::Write(const int& v, Json& out) { out = v; }
void FieldCodec<long long>::Write(const long long& v, Json& out) { out = v; }
void FieldCodec<float>::Write(const float& v, Json& out) { out = v; }
void FieldCodec<double>::Write(const double& v, Json& out) { out = v; }
void FieldCodec<std::string>::Write(const std::string& v, Json& out) { out = v; }
void FieldCodec<Vec2>::Write(const Vec2& v, Json& out) { out = Json::array({v.x, v.y}); }
void FieldCodec<Vec3>::Write(const Vec3& v, Json& out) { out = Json::array({v.x, v.y, v.z}); }
void FieldCodec<Vec4>::Write(const Vec4& v, Json& out) { out = Json::array({v.x, v.y, v.z, v.w}); }
void FieldCodec<Color>::Write(const Color& v, Json& out) { out = Json::array({v.r, v.g, v.b, v.a}); }
// Copies the value as it stands, so any JSON is accepted and no error is possible.
void FieldCodec<Json>::Read(const Json& j, Json& v, ReadContext&) { v = j; }
void FieldCodec<Json>::Write(const Json& v, Json& out) { out = v; }

void FieldCodec<bool>::Read(const Json& j, bool& v, ReadContext& c) {
    if (j.is_boolean()) v = j.get<bool>();
    else Expected(c, "a boolean", j);
}

void FieldCodec<int>::Read(const Json& j, int& v, ReadContext& c) {
    if (j.is_number_integer()) {
        // Read at the wider width first, so that 3000000000 is reported as out of range instead of
        // being narrowed to a wrong value.
        long long x = j.get<long long>();
        if (x < INT32_MIN || x > INT32_MAX) c.Error("integer out of range");
        else v = int(x);
    } else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>() &&
               std::fabs(j.get<double>()) < 2e9) {
        // Whole numbers written as floats are let through: 3.0 becomes 3, while 2.5 is refused.
        // The 2e9 limit keeps the cast below the largest int, 2147483647.
        v = int(j.get<double>());
    } else {
        Expected(c, "an integer", j);
    }
}

void FieldCodec<long long>::Read(const Json& j, long long& v, ReadContext& c) {
    // Stricter than the int codec: 3.0 is an error here.
    if (j.is_number_integer()) v = j.get<long long>();
    else Expected(c, "an integer", j);
}

void FieldCodec<float>::Read(const Json& j, float& v, ReadContext& c) {
    // Integers count as numbers too, so 3 is as good as 3.0.
    if (j.is_number()) v = j.get<float>();
    else Expected(c, "a number", j);
}

void FieldCodec<double>::Read(const Json& j, double& v, ReadContext& c) {
    if (j.is_number()) v = j.get<double>();
    else Expected(c, "a number", j);
}

void FieldCodec<std::string>::Read(const Json& j, std::string& v, ReadContext& c) {
    if (j.is_string()) v = j.get<std::string>();
    else Expected(c, "a string", j);
}

// Reads between minCount and maxCount numbers; `out` needs room for maxCount. Elements beyond the
// array's length are not written, which lets callers preset defaults. A failure partway leaves the
// earlier elements already written, so callers read into a local array and copy it only on true.
static bool ReadFloats(const Json& j, float* out, std::size_t minCount, std::size_t maxCount, ReadContext& c,
                       const char* what) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
        c.Error(std::string("expected ") + what);
        return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            c.Error(std::string("expected ") + what);
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

void FieldCodec<Vec2>::Read(const Json& j, Vec2& v, ReadContext& c) {
    float f[2];
    if (ReadFloats(j, f, 2, 2, c, "[x, y]")) v = {f[0], f[1]};
}
void FieldCodec<Vec3>::Read(const Json& j, Vec3& v, ReadContext& c) {
    float f[3];
    if (ReadFloats(j, f, 3, 3, c, "[x, y, z]")) v = {f[0], f[1], f[2]};
}
void FieldCodec<Vec4>::Read(const Json& j, Vec4& v, ReadContext& c) {
    float f[4];
    if (ReadFloats(j, f, 4, 4, c, "[x, y, z, w]")) v = {f[0], f[1], f[2], f[3]};
}

// The length picks the form: three numbers are Euler angles, four a quaternion with w last. Quat
// takes w first, hence f[3] in front. Normalizing lets a file hold a quaternion of another length:
// [0, 0, 0, 2] gives the identity.
void FieldCodec<Quat>::Read(const Json& j, Quat& v, ReadContext& c) {
    float f[4];
    if (!ReadFloats(j, f, 3, 4, c, "Euler angles [x, y, z] or a quaternion [x, y, z, w]")) return;
    if (j.size() == 3) v = Math::Euler(f[0], f[1], f[2]);
    else v = glm::normalize(Quat{f[3], f[0], f[1], f[2]});
}
// Writes the three-number form that Read takes as Euler angles, so a rotation read from four
// numbers is written back as three.
void FieldCodec<Quat>::Write(const Quat& v, Json& out) {
    Vec3 e = Math::EulerAngles(v);
    out = Json::array({e.x, e.y, e.z});
}

static int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Takes "#RRGGBB", "#RRGGBBAA" or an array of three or four numbers. In the forms without alpha it
// stays at the preset 1. Array components are used as written, with no clamping.
void FieldCodec<Color>::Read(const Json& j, Color& v, ReadContext& c) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {1, 1, 1, 1};
            // The count is 3 for 7 characters and 4 for 9. In "#FF8000", i = 1 reads the
            // characters at 3 and 4, '8' and '0', giving 8 * 16 + 0 = 128, and 128 / 255 is about
            // 0.502.
            for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
                int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
                if (hi < 0 || lo < 0) {
                    c.Error("bad colour \"" + s + "\"");
                    return;
                }
                ch[i] = float(hi * 16 + lo) / 255.0f;
            }
            v = {ch[0], ch[1], ch[2], ch[3]};
            return;
        }
        c.Error("bad colour \"" + s + "\" (use \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a])");
        return;
    }
    float f[4] = {1, 1, 1, 1};
    if (ReadFloats(j, f, 3, 4, c, "a colour [r, g, b] or [r, g, b, a]")) v = {f[0], f[1], f[2], f[3]};
}

// Accepts either a bare array of keys or an object whose only member is "keys"; `keys` points at
// the array in both cases. A curve of the wrong overall shape leaves `v` alone, whereas a single
// bad key is reported and left out.
void FieldCodec<AnimationCurve>::Read(const Json& j, AnimationCurve& v, ReadContext& c) {
    const Json* keys = &j;
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "keys") {
                PathScope s(c, it.key());
                c.Error("unknown field");
            }
        auto it = j.find("keys");
        if (it == j.end()) {
            c.Error("a curve needs \"keys\"");
            return;
        }
        keys = &*it;
    }
    if (!keys->is_array()) {
        Expected(c, "curve keys", *keys);
        return;
    }
    std::vector<Keyframe> out;
    for (std::size_t i = 0; i < keys->size(); ++i) {
        // Adds the key's index to the path for the errors reported in this turn of the loop.
        PathScope s(c, std::to_string(i));
        const Json& k = (*keys)[i];
        Keyframe kf;
        if (k.is_array()) {
            float f[4] = {0, 0, 0, 0};
            if (!ReadFloats(k, f, 2, 4, c, "[time, value] or [time, value, inTangent, outTangent]")) continue;
            // ReadFloats lets any count from 2 to 4 through, so three numbers, an in tangent
            // without an out tangent, have to be refused here.
            if (k.size() == 3) {
                c.Error("a key has 2 or 4 numbers");
                continue;
            }
            // A two-number key gets zero tangents from the preset array, so the curve is flat as
            // it passes through it.
            kf = {f[0], f[1], f[2], f[3]};
        } else if (k.is_object()) {
            Fields f(c, k);
            f("time", kf.time)("value", kf.value)("inTangent", kf.inTangent)("outTangent", kf.outTangent);
            f.CheckUnknown();
        } else {
            Expected(c, "a key", k);
            continue;
        }
        out.push_back(kf);
    }
    // SetKeys sorts, so a file may list its keys in any order.
    v.SetKeys(std::move(out));
}

void FieldCodec<AnimationCurve>::Write(const AnimationCurve& v, Json& out) {
    Json keys = Json::array();
    // Writes all four numbers even for flat keys, so the tangents survive being read back.
    for (auto& k : v.Keys()) keys.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
    out = Json{{"keys", keys}};
}

void FieldCodec<Gradient>::Read(const Json& j, Gradient& v, ReadContext& c) {
    if (!j.is_object()) {
        Expected(c, "a gradient object", j);
        return;
    }
    // Built from scratch and moved into `v` at the end, so nothing is merged with the old value: a
    // file without "mode" gives Blend even if `v` was Fixed before.
    Gradient g;
    for (auto it = j.begin(); it != j.end(); ++it) {
        PathScope s(c, it.key());
        const Json& val = it.value();
        if (it.key() == "colorKeys" || it.key() == "alphaKeys") {
            if (!val.is_array()) {
                Expected(c, "an array", val);
                continue;
            }
            for (std::size_t i = 0; i < val.size(); ++i) {
                PathScope si(c, std::to_string(i));
                if (!val[i].is_object()) {
                    Expected(c, "a key object", val[i]);
                    continue;
                }
                Fields f(c, val[i]);
                if (it.key() == "colorKeys") {
                    GradientColorKey k;
                    f("color", k.color)("time", k.time);
                    g.colorKeys.push_back(k);
                } else {
                    GradientAlphaKey k;
                    f("alpha", k.alpha)("time", k.time);
                    g.alphaKeys.push_back(k);
                }
                // Comes after both branches have read their fields, so that only names neither of
                // them asked for are reported.
                f.CheckUnknown();
            }
        } else if (it.key() == "mode") {
            // Comparing JSON with text is simply false for a non-string value, so a number here
            // ends in the error below.
            if (val == "Blend") g.mode = Gradient::Mode::Blend;
            else if (val == "Fixed") g.mode = Gradient::Mode::Fixed;
            else c.Error("mode is \"Blend\" or \"Fixed\"");
        } else {
            c.Error("unknown field");
        }
    }
    v = std::move(g);
}

void FieldCodec<Gradient>::Write(const Gradient& v, Json& out) {
    Json ck = Json::array(), ak = Json::array();
    for (auto& k : v.colorKeys) ck.push_back({{"color", WriteField(k.color)}, {"time", k.time}});
    for (auto& k : v.alphaKeys) ak.push_back({{"alpha", k.alpha}, {"time", k.time}});
    out = Json{{"colorKeys", ck}, {"alphaKeys", ak}, {"mode", v.mode == Gradient::Mode::Fixed ? "Fixed" : "Blend"}};
}

namespace detail {

bool ParseRef(const Json& j, ReadContext& c, std::string& path, std::string& type) {
    // The order matters: `j["ref"]` on a const value requires the member to exist, so `contains`
    // is tested first. The size test refuses a reference with additional members.
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string() || j.size() != 1) {
        c.Error(std::string("expected a reference {\"ref\": \"Path/To/Child#Type\"}, got ") + JsonTypeName(j));
        return false;
    }
    std::string r = j["ref"].get<std::string>();
    auto hash = r.find('#');
    // "Door/Handle#Light" splits into path "Door/Handle" and type "Light". Without a '#', `hash`
    // is npos, so the whole text becomes the path and the type is left empty.
    path = r.substr(0, hash);
    type = hash == std::string::npos ? std::string() : r.substr(hash + 1);
    return true;
}

void SetRef(Json& out, const std::string& description) { out = Json{{"ref", description}}; }
void SetAsset(Json& out, const std::string& path) { out = Json{{"asset", path}}; }

// Produces the text that ParseRef takes apart: an entity gives its path alone, a component its
// entity's path, '#' and its type name. Null and other kinds of object give "".
std::string RefDescription(const Object* target) {
    if (!target) return "";
    if (auto* e = dynamic_cast<const Entity*>(target)) return e->Path();
    if (auto* comp = dynamic_cast<const Component*>(target)) return comp->GetEntity().Path() + "#" + comp->TypeName();
    return "";
}

// Allows a plain string as shorthand for the object form, which is the one SetAsset writes. Only
// the shape is checked here; whether the file exists shows when it is loaded.
bool ParseAssetPath(const Json& j, ReadContext& c, std::string& path) {
    if (j.is_string()) {
        path = j.get<std::string>();
        return true;
    }
    if (j.is_object() && j.size() == 1 && j.contains("asset") && j["asset"].is_string()) {
        path = j["asset"].get<std::string>();
        return true;
    }
    c.Error(std::string("expected an asset {\"asset\": \"folder/file.json\"}, got ") + JsonTypeName(j));
    return false;
}

// Reached while another file is being read, so the inner file's error is wrapped and recorded at
// the current field of the outer one. That makes the outer file fail as well, and the message
// shows both places.
std::shared_ptr<Record> LoadRecordForField(const std::string& path, ReadContext& c) {
    std::string error;
    auto r = Assets::LoadRecord(path, &error);
    if (!r) c.Error("cannot load \"" + path + "\": " + error);
    return r;
}

std::shared_ptr<const Template> LoadTemplateForField(const std::string& path, ReadContext& c) {
    std::string error;
    auto t = Assets::LoadTemplate(path, &error);
    if (!t) c.Error("cannot load template \"" + path + "\": " + error);
    return t;
}

const std::string& RecordPath(const Record& r) { return r.AssetPath(); }
const std::string& TemplatePath(const Template& t) { return t.Path(); }

}  // namespace detail

// JSON null clears the pointer. A malformed reference leaves `v` as it was, but a well-formed path
// whose template can't be loaded sets it to null.
void FieldCodec<std::shared_ptr<const Template>>::Read(const Json& j, std::shared_ptr<const Template>& v,
                                                       ReadContext& c) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    std::string path;
    if (!detail::ParseAssetPath(j, c, path)) return;
    v = detail::LoadTemplateForField(path, c);
}

// A null pointer is written as JSON null, which Read turns back into a null pointer.
void FieldCodec<std::shared_ptr<const Template>>::Write(const std::shared_ptr<const Template>& v, Json& out) {
    if (v) detail::SetAsset(out, v->Path());
    else out = nullptr;
}

}  // namespace engine
