// A small strict JSON reader (RFC 8259), enough to read back what the console
// program writes with --json: objects, arrays, strings with every escape,
// numbers, true, false and null. Header-only; the benchmark and the console
// tests both read with it.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace json {

struct Value {
    enum Type { Null, Bool, Number, String, Array, Object } type = Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Value> array;
    std::vector<std::pair<std::string, Value>> object;  // in the order written

    // The member named `key`, or null when there is none (or this is no object).
    const Value* Find(const std::string& key) const {
        for (const auto& member : object)
            if (member.first == key) return &member.second;
        return nullptr;
    }
};

namespace detail {

class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    bool Document(Value& out) {
        SkipSpace();
        if (!Read(out, 0)) return false;
        SkipSpace();
        return at_ == text_.size();
    }

private:
    bool Read(Value& out, int depth) {
        if (depth > 64 || at_ >= text_.size()) return false;
        switch (text_[at_]) {
            case '{': return ReadObject(out, depth);
            case '[': return ReadArray(out, depth);
            case '"': out.type = Value::String; return ReadString(out.string);
            case 't': out.type = Value::Bool; out.boolean = true; return Word("true");
            case 'f': out.type = Value::Bool; out.boolean = false; return Word("false");
            case 'n': out.type = Value::Null; return Word("null");
            default: out.type = Value::Number; return ReadNumber(out.number);
        }
    }

    bool ReadObject(Value& out, int depth) {
        out.type = Value::Object;
        ++at_;
        SkipSpace();
        if (Take('}')) return true;
        for (;;) {
            std::string key;
            Value member;
            SkipSpace();
            if (at_ >= text_.size() || text_[at_] != '"' || !ReadString(key)) return false;
            SkipSpace();
            if (!Take(':')) return false;
            SkipSpace();
            if (!Read(member, depth + 1)) return false;
            out.object.emplace_back(std::move(key), std::move(member));
            SkipSpace();
            if (Take('}')) return true;
            if (!Take(',')) return false;
        }
    }

    bool ReadArray(Value& out, int depth) {
        out.type = Value::Array;
        ++at_;
        SkipSpace();
        if (Take(']')) return true;
        for (;;) {
            Value element;
            SkipSpace();
            if (!Read(element, depth + 1)) return false;
            out.array.push_back(std::move(element));
            SkipSpace();
            if (Take(']')) return true;
            if (!Take(',')) return false;
        }
    }

    bool ReadString(std::string& out) {
        ++at_;  // the opening quote
        while (at_ < text_.size()) {
            unsigned char c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;  // control characters must be escaped
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (at_ >= text_.size()) return false;
            char e = text_[at_++];
            switch (e) {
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
                    if (code >= 0xD800 && code < 0xDC00) {  // a surrogate pair
                        unsigned low;
                        if (!Take('\\') || !Take('u') || !Hex4(low) || low < 0xDC00 || low >= 0xE000)
                            return false;
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else if (code >= 0xDC00 && code < 0xE000) {
                        return false;
                    }
                    Utf8(code, out);
                    break;
                }
                default: return false;
            }
        }
        return false;
    }

    bool ReadNumber(double& out) {
        size_t start = at_;
        Take('-');
        if (Take('0')) {
        } else if (!Digits()) {
            return false;
        }
        if (Take('.') && !Digits()) return false;
        if (Take('e') || Take('E')) {
            if (!Take('+')) Take('-');
            if (!Digits()) return false;
        }
        out = std::strtod(text_.substr(start, at_ - start).c_str(), nullptr);
        return true;
    }

    bool Digits() {
        size_t start = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
        return at_ > start;
    }

    bool Hex4(unsigned& code) {
        if (at_ + 4 > text_.size()) return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            char h = text_[at_++];
            code <<= 4;
            if (h >= '0' && h <= '9') code |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f') code |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') code |= static_cast<unsigned>(h - 'A' + 10);
            else return false;
        }
        return true;
    }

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

    bool Word(const char* word) {
        for (const char* w = word; *w; ++w)
            if (!Take(*w)) return false;
        return true;
    }

    bool Take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    void SkipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    const std::string& text_;
    size_t at_ = 0;
};

}  // namespace detail

// One JSON text, nothing before or after it but white space. False when it is
// not valid JSON.
inline bool Parse(const std::string& text, Value& out) {
    out = Value();
    return detail::Reader(text).Document(out);
}

}  // namespace json
