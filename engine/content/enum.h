#pragma once
// Enumerations that content can name by member name or by number.
//
//   ENGINE_ENUM(SegmentType, None, Start, Eats = 5, Glass)
//
// declares `enum class SegmentType` and lets EnumName / EnumFromName / EnumMembers work on it.
#include <optional>
#include <type_traits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct EnumMember {
    std::string name;
    long long value;
};

namespace detail {
std::vector<EnumMember> ParseEnumMembers(std::string_view declaration);
// "Calm, Angry, Hungry": what an author may write instead of a name that is not one.
std::string JoinEnumNames(const std::vector<EnumMember>& members);
}

template <class E>
concept ReflectedEnum = std::is_enum_v<E> && requires { EngineEnumDeclaration(E{}); };

template <class E>
const std::vector<EnumMember>& EnumMembers() {
    static const std::vector<EnumMember> members = detail::ParseEnumMembers(EngineEnumDeclaration(E{}));
    return members;
}

template <class E>
std::string EnumName(E value) {
    for (auto& m : EnumMembers<E>())
        if (m.value == static_cast<long long>(value)) return m.name;
    return std::to_string(static_cast<long long>(value));
}

template <class E>
std::optional<E> EnumFromName(std::string_view name) {
    for (auto& m : EnumMembers<E>())
        if (m.name == name) return static_cast<E>(m.value);
    return std::nullopt;
}

template <class E>
bool EnumHasValue(long long value) {
    for (auto& m : EnumMembers<E>())
        if (m.value == value) return true;
    return false;
}

}  // namespace engine

#define ENGINE_ENUM(Name, ...)              \
    enum class Name { __VA_ARGS__ };        \
    [[maybe_unused]] inline constexpr const char* EngineEnumDeclaration(Name) { return #__VA_ARGS__; }
