/*
 * Parses JSON text into a document while refusing containers nested beyond the limit. The parser
 * sends its events to LimitedBuilder, which keeps a stack of open containers and forwards what it
 * accepts to the library's DOM builder; a handler that returns false stops the parse. The same
 * stack yields the path for the depth error.
 */
#include "engine/content/json_text.h"

#include <vector>

#include "engine/content/json.h"

namespace engine {
namespace {

// The standard document builder, with a count of open containers and where they are.
class LimitedBuilder {
public:
    explicit LimitedBuilder(Json& out) : dom_(out, /*allow_exceptions=*/false) {}

    // Stays empty until a handler refuses the input; ParseJson reads it afterwards.
    std::string error;

    bool null() { return Element() && dom_.null(); }
    bool boolean(bool v) { return Element() && dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return Element() && dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Element() && dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const std::string& s) { return Element() && dom_.number_float(v, s); }
    bool string(std::string& v) { return Element() && dom_.string(v); }
    bool binary(Json::binary_t& v) { return Element() && dom_.binary(v); }
    bool start_object(std::size_t n) { return Open(false) && dom_.start_object(n); }
    bool start_array(std::size_t n) { return Open(true) && dom_.start_array(n); }
    bool key(std::string& k) {
        open_.back().key = k;
        return dom_.key(k);
    }
    bool end_object() {
        open_.pop_back();
        return dom_.end_object();
    }
    bool end_array() {
        open_.pop_back();
        return dom_.end_array();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error = std::string("malformed JSON: ") + e.what();
        return false;
    }

private:
    struct Container {
        bool array;
        std::size_t next = 0;  // index of the next element of an array
        std::string key;       // member being read in an object
    };

    // Counts a value only inside an array; an object member is located by its key instead.
    bool Element() {
        if (!open_.empty() && open_.back().array) ++open_.back().next;
        return true;
    }
    bool Open(bool array) {
        // Counted first, so that Where() can name the refused container by its own index. With 128
        // containers open, the 129th is refused before dom_ hears of it.
        Element();
        if (open_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
            error = Where() + ": nested too deeply";
            return false;
        }
        open_.push_back({array});
        return true;
    }
    // JSON pointer of the element being read.
    std::string Where() const {
        std::string path;
        for (const Container& c : open_) {
            path += '/';
            if (c.array) {
                // `next` already counts the current element: while the third is read it is 3, and
                // the path says 2.
                path += std::to_string(c.next - 1);
                continue;
            }
            for (char ch : c.key) {
                // The key "a/b~c" becomes "a~1b~0c", so a slash in a key cannot pass for a path
                // separator.
                if (ch == '~') path += "~0";
                else if (ch == '/') path += "~1";
                else path += ch;
            }
        }
        return path;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::vector<Container> open_;
};

}  // namespace

bool ParseJson(std::string_view text, Json& out, std::string* error, bool allowComments) {
    // Parsed into a local document, so `out` keeps its old content on failure.
    Json doc;
    LimitedBuilder builder(doc);
    if (!Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/true, allowComments)) {
        if (error) *error = builder.error.empty() ? "malformed JSON" : builder.error;
        return false;
    }
    out = std::move(doc);
    return true;
}

}  // namespace engine
