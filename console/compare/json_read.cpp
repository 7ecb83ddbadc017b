/*
 * Parses one JSON value by recursive descent, working directly on the text. ParseJson makes a
 * Reader, whose Whole calls Value, which picks a method by the first character; Object and Array
 * call Value again for what they hold. The methods share one position, at_: each value's method
 * starts on its first character and leaves at_ just past its last. A failure is recorded once in
 * error and passed up as false through the calls.
 */
#include "json_read.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "i18n/language.h"

namespace console {

const JsonValue* JsonValue::Member(const std::string& key) const {
    if (kind != Kind::Object) return nullptr;
    const JsonValue* found = nullptr;
    // No early exit: the scan runs to the end so that the last of several equal keys wins,
    // {"a":1,"a":2} giving 2. The pointer leads into members and lasts only while that vector is
    // unchanged.
    for (const auto& member : members)
        if (member.first == key) found = &member.second;
    return found;
}

namespace {

// The outermost value has depth 0 and each array or object adds one, so a value at depth 64 is
// still read and one at 65 is refused. This bounds the recursion.
constexpr int kDeepest = 64;

// Serves for one parse: it keeps a reference to the text, which must outlive it, and neither at_
// nor error is ever reset.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    bool Whole(JsonValue& value) {
        Space();
        if (!Value(value, 0)) return false;
        Space();
        // Catches whatever a value's own method leaves unread: "1 2" fails here at character 3.
        if (at_ != text_.size()) return Fail(Tr("text after the value"));
        return true;
    }

    std::string error;

private:
    bool Fail(const char* what) {
        // The first message is kept, with at_ as it stands at the call, so a method that wants to
        // point elsewhere moves at_ before failing.
        if (error.empty()) error = Format(Tr("%s at character %zu"), what, at_ + 1);
        return false;
    }
    bool End() const { return at_ >= text_.size(); }
    // The '\0' at the end matches nothing the callers look for, so they need no end test of their
    // own. String does ask End, to tell an unterminated string from a control character.
    char Peek() const { return End() ? '\0' : text_[at_]; }
    void Space() {
        while (!End() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++at_;
    }
    // Does not look at what follows the word: in "truex" the x is left for the caller, and Whole
    // refuses it at character 5.
    bool Word(const char* word) {
        const size_t length = std::strlen(word);
        if (text_.compare(at_, length, word) != 0) return Fail(Tr("not a JSON value"));
        at_ += length;
        return true;
    }

    // Expects white space to be skipped already. Empty text reaches Number by the default case and
    // fails there.
    bool Value(JsonValue& value, int depth) {
        if (depth > kDeepest) return Fail(Tr("nesting too deep"));
        switch (Peek()) {
            case '{': return Object(value, depth);
            case '[': return Array(value, depth);
            case '"': value.kind = JsonValue::Kind::String; return String(value.string);
            case 't': value.kind = JsonValue::Kind::Boolean; value.boolean = true; return Word("true");
            case 'f': value.kind = JsonValue::Kind::Boolean; value.boolean = false; return Word("false");
            case 'n': value.kind = JsonValue::Kind::Null; return Word("null");
            default: return Number(value);
        }
    }

    bool Object(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::Object;
        ++at_;
        Space();
        if (Peek() == '}') return ++at_, true;
        for (;;) {
            Space();
            // The empty object was dealt with above, so after a comma a key must follow: {"a":1,}
            // fails here at character 8.
            if (Peek() != '"') return Fail(Tr("a key was expected"));
            std::string key;
            if (!String(key)) return false;
            Space();
            if (Peek() != ':') return Fail(Tr("':' was expected"));
            ++at_;
            Space();
            JsonValue member;
            if (!Value(member, depth + 1)) return false;
            value.members.emplace_back(std::move(key), std::move(member));
            Space();
            if (Peek() == ',') { ++at_; continue; }
            if (Peek() == '}') return ++at_, true;
            return Fail(Tr("',' or '}' was expected"));
        }
    }

    bool Array(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::Array;
        ++at_;
        Space();
        if (Peek() == ']') return ++at_, true;
        for (;;) {
            Space();
            JsonValue item;
            // A trailing comma is refused through this call: in [1,] Value meets the ']' and
            // Number reports character 4.
            if (!Value(item, depth + 1)) return false;
            value.array.push_back(std::move(item));
            Space();
            if (Peek() == ',') { ++at_; continue; }
            if (Peek() == ']') return ++at_, true;
            return Fail(Tr("',' or ']' was expected"));
        }
    }

    // Appends one code point as one to four bytes: 0x20AC takes the third branch and gives E2 82
    // AC. It checks nothing itself; String replaces lone surrogates beforehand, and a joined pair
    // is at most 0x10FFFF.
    static void Utf8(unsigned code, std::string& out) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool Hex4(unsigned& code) {
        code = 0;
        // at_ moves with the loop, so on failure it stands on the character that is no hex digit;
        // the end of the text fails the same way.
        for (int i = 0; i < 4; ++i, ++at_) {
            const char c = Peek();
            code <<= 4;
            if (c >= '0' && c <= '9') code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') code |= static_cast<unsigned>(c - 'A' + 10);
            else return Fail(Tr("a bad \\u escape"));
        }
        return true;
    }

    // The length of the well-formed UTF-8 sequence at `at` (RFC 3629: no
    // overlong form, no surrogate, nothing past U+10FFFF), or 0 where the
    // bytes there are none. A record is UTF-8 throughout, and bytes that are
    // not would be passed on to a terminal or a file as they stand.
    size_t Utf8Length(size_t at) const {
        // Past the end it yields 0, which lies outside 80 to BF, so a sequence cut short fails the
        // range tests below.
        auto byte = [this](size_t i) { return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0u; };
        const unsigned lead = byte(at);
        size_t length;
        // Four lead bytes narrow this range: E0 and F0 raise the low end to shut out overlong
        // forms, ED lowers the high end to shut out surrogates, and F4 lowers it to stop at
        // U+10FFFF. Leads C0 and C1 could only start overlong forms and get 0.
        unsigned low = 0x80, high = 0xBF;  // the second byte's range
        if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead == 0xE0) length = 3, low = 0xA0;
        else if (lead == 0xED) length = 3, high = 0x9F;
        else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
        else if (lead == 0xF0) length = 4, low = 0x90;
        else if (lead == 0xF4) length = 4, high = 0x8F;
        else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
        else return 0;
        if (byte(at + 1) < low || byte(at + 1) > high) return 0;
        for (size_t i = 2; i < length; ++i)
            if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
        return length;
    }

    // Appends to out without clearing it, so callers pass an empty string. at_ must be on the
    // opening quote and ends past the closing one.
    bool String(std::string& out) {
        ++at_;  // the opening quote
        for (;;) {
            if (End()) return Fail(Tr("an unterminated string"));
            const unsigned char c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') return ++at_, true;
            if (c < 0x20) return Fail(Tr("a control character in a string"));
            if (c >= 0x80) {
                const size_t length = Utf8Length(at_);
                if (length == 0) return Fail(Tr("ill-formed UTF-8 in a string"));
                out.append(text_, at_, length);
                at_ += length;
                continue;
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                ++at_;
                continue;
            }
            ++at_;
            const char escape = Peek();
            ++at_;
            switch (escape) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned code;
                    if (!Hex4(code)) return false;
                    // A pair of surrogates is one character; a lone one has
                    // no UTF-8 form and stands as U+FFFD.
                    if (code >= 0xD800 && code < 0xDC00 && text_.compare(at_, 2, "\\u") == 0) {
                        const size_t back = at_;
                        at_ += 2;
                        unsigned low;
                        if (!Hex4(low)) return false;
                        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200
                        // = 0x1F600.
                        if (low >= 0xDC00 && low < 0xE000) code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                        else at_ = back, code = 0xFFFD;
                    } else if (code >= 0xD800 && code < 0xE000) {
                        code = 0xFFFD;
                    }
                    Utf8(code, out);
                    break;
                }
                // Steps back onto the character after the backslash, so that the error names its
                // place.
                default: --at_; return Fail(Tr("a bad escape"));
            }
        }
    }

    // Walks JSON's grammar before converting, because strtod alone would also take forms such as
    // hexadecimal, "inf" or a leading '+'.
    bool Number(JsonValue& value) {
        const size_t start = at_;
        if (Peek() == '-') ++at_;
        if (Peek() == '0') {
            // Nothing but a fraction or exponent may follow a leading 0: "01" is read as 0, and
            // the 1 is refused by the caller.
            ++at_;
        } else if (Peek() >= '1' && Peek() <= '9') {
            while (Peek() >= '0' && Peek() <= '9') ++at_;
        } else {
            at_ = start;
            return Fail(Tr("not a JSON value"));
        }
        if (Peek() == '.') {
            ++at_;
            if (!(Peek() >= '0' && Peek() <= '9')) return Fail(Tr("a bad number"));
            while (Peek() >= '0' && Peek() <= '9') ++at_;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++at_;
            if (Peek() == '+' || Peek() == '-') ++at_;
            if (!(Peek() >= '0' && Peek() <= '9')) return Fail(Tr("a bad number"));
            while (Peek() >= '0' && Peek() <= '9') ++at_;
        }
        value.kind = JsonValue::Kind::Number;
        // strtod sets errno on a range error but does not clear it on success, so an older ERANGE
        // must not linger.
        errno = 0;
        value.number = std::strtod(text_.substr(start, at_ - start).c_str(), nullptr);
        // Too large for a double: strtod's infinity is no reading the file
        // holds. One too small rounds towards 0, as every reader takes it.
        if (errno == ERANGE && std::isinf(value.number)) {
            at_ = start;
            return Fail(Tr("a number outside the range of a double"));
        }
        return true;
    }

    const std::string& text_;
    size_t at_ = 0;
};

}  // namespace

bool ParseJson(const std::string& text, JsonValue& value, std::string& error) {
    // Clears what a reused value held, since the methods append to its members, array and string.
    // On failure value may be left partly filled.
    value = JsonValue();
    Reader reader(text);
    if (reader.Whole(value)) return true;
    error = reader.error;
    return false;
}

}  // namespace console
