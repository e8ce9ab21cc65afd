/*
 * Declares how the text modules are installed and how native JSON and regex results become script
 * values, with forward declarations in place of the library's headers.
 */
#pragma once

#include "runtime/values/Value.h"

#include <memory>
#include <optional>

namespace vesk {

class Interpreter;

namespace stdlib {
class JsonValue;
class Regex;
class RegexMatch;
} // namespace stdlib

void initEncodingModule(Interpreter& interpreter);
void initCryptoModule(Interpreter& interpreter);
void initRegexModule(Interpreter& interpreter);

// Script values of the text library's native objects.
Value makeJsonValue(Interpreter& interpreter, const stdlib::JsonValue& json);
Value makeRegex(Interpreter& interpreter, std::shared_ptr<const stdlib::Regex> regex);
// An absent match still gives a RegexMatch object, not null.
Value makeRegexMatch(Interpreter& interpreter, const std::optional<stdlib::RegexMatch>& match);

} // namespace vesk
