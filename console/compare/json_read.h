// JSON read back: one value of a JSON Lines file at a time, as the records
// and any other writer of JSON give it. Strict (RFC 8259): a line that is not
// one JSON value is an error with the column it went wrong at, never a
// guess at what was meant.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace console {

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string string;  // UTF-8
    std::vector<JsonValue> array;
    // Members in the order written; a key given twice keeps its last value,
    // as most readers do.
    std::vector<std::pair<std::string, JsonValue>> members;

    // The member `key` of an object, or null where there is none (or this
    // is no object).
    const JsonValue* Member(const std::string& key) const;
    bool IsNull() const { return kind == Kind::Null; }
    bool IsNumber() const { return kind == Kind::Number; }
    bool IsString() const { return kind == Kind::String; }
};

// Reads `text` as exactly one JSON value with nothing but white space around
// it. False, with `error` saying what and at which character (from 1), where
// it is not. Nesting deeper than 64 is refused: no record goes near it, and a
// hostile file cannot exhaust the stack.
bool ParseJson(const std::string& text, JsonValue& value, std::string& error);

}  // namespace console
