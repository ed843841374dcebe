/*
 * Recovers an enum's member names and values from the text of its declaration, and joins the names
 * for error messages.
 */
#include "engine/content/enum.h"

#include <cctype>
#include <cstdlib>

namespace engine::detail {

static std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::vector<EnumMember> ParseEnumMembers(std::string_view declaration) {
    std::vector<EnumMember> members;
    // Follows the C++ rule for members without a value: "None, Start, Eats = 5, Glass" gives 0, 1,
    // 5 and 6.
    long long next = 0;
    while (!declaration.empty()) {
        auto comma = declaration.find(',');
        auto item = Trim(declaration.substr(0, comma));
        declaration = comma == std::string_view::npos ? std::string_view{} : declaration.substr(comma + 1);
        // Lets a trailing comma through without adding a nameless member.
        if (item.empty()) continue;
        auto eq = item.find('=');
        std::string name(Trim(item.substr(0, eq)));
        long long value = next;
        if (eq != std::string_view::npos) {
            std::string number(Trim(item.substr(eq + 1)));
            // Base 0 reads decimal, 0x hexadecimal and leading-zero octal, as in C++ literals.
            value = std::strtoll(number.c_str(), nullptr, 0);
        }
        members.push_back({name, value});
        next = value + 1;
    }
    return members;
}

std::string JoinEnumNames(const std::vector<EnumMember>& members) {
    std::string names;
    for (const EnumMember& m : members) names += (names.empty() ? "" : ", ") + m.name;
    return names;
}

}  // namespace engine::detail
