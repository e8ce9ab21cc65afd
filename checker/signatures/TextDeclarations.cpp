/*
 * Describes the encoding, crypto and regex modules to the type checker as sets of function types,
 * without doing any encoding, hashing or matching. Each function builds one module type and ends
 * by defining it as a Module symbol in the current scope. The regex part first builds its match
 * class, then the compiled-pattern class that returns it, then the module that returns both. Types
 * used repeatedly, such as an array of String, are made once per function and shared among the
 * signatures.
 */
#include "checker/signatures/TextDeclarations.h"

#include "checker/FunctionType.h"
#include "checker/TypeChecker.h"

namespace vesk {

void declareEncodingModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& s = Type::String();
    const auto& i = Type::Int();
    // Raw bytes are typed as an array of Int, so the signatures themselves do not limit an element
    // to 0 to 255.
    auto bytes = Type::makeArray(i);
    auto module = checker.makeClassType("encoding");
    for (const char* name : {"base64Encode", "base64Decode", "base64UrlEncode", "base64UrlDecode", "hexEncode",
                             "hexDecode", "urlEncode", "urlDecode", "htmlEscape", "htmlUnescape"})
        module->addMethod(name, Type::makeFunction(s, {s}));
    module->addMethod("utf8Encode", Type::makeFunction(bytes, {s}));
    module->addMethod("utf8Decode", Type::makeFunction(s, {bytes}));
    module->addMethod("asciiEncode", Type::makeFunction(bytes, {s}));
    module->addMethod("asciiDecode", Type::makeFunction(s, {bytes}));
    // Packed integers travel as a String, unlike the Int arrays of utf8Encode and asciiEncode, so
    // the two forms cannot be exchanged without conversion.
    module->addMethod("packInt32LE", Type::makeFunction(s, {i}));
    module->addMethod("unpackInt32LE", Type::makeFunction(i, {s}));
    module->addMethod("packInt32BE", Type::makeFunction(s, {i}));
    module->addMethod("unpackInt32BE", Type::makeFunction(i, {s}));
    module->addMethod("crc32", Type::makeFunction(i, {s}));
    module->addMethod("rot13", Type::makeFunction(s, {s}));
    // The indent is 0 when left out.
    module->addMethod("jsonEncode", FunctionType::withOptional(s, {Type::Any(), i}, 1));
    module->addMethod("jsonStringify", FunctionType::withOptional(s, {Type::Any(), i}, 1));
    // The shape of a decoded value depends on the text, which is known only at run time, hence
    // Any. The String parameter is still required.
    module->addMethod("jsonDecode", Type::makeFunction(Type::Any(), {s}));
    module->addMethod("jsonParse", Type::makeFunction(Type::Any(), {s}));
    // The move leaves the local pointer empty, so further methods have to be added above this
    // line.
    checker.currentScope->define(Symbol(SymbolKind::Module, "encoding", std::move(module), location));
}

void declareCryptoModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& s = Type::String();
    const auto& i = Type::Int();
    auto module = checker.makeClassType("crypto");
    for (const char* name : {"md5", "sha1", "sha256", "sha512"}) module->addMethod(name, Type::makeFunction(s, {s}));
    for (const char* name : {"hmacSha256", "hmacSha512", "hmacMd5"})
        module->addMethod(name, Type::makeFunction(s, {s, s}));
    // One String more than the three fixed variants above, and none of the three may be left out.
    module->addMethod("hmac", Type::makeFunction(s, {s, s, s}));
    // Without an initialisation vector a random one is chosen.
    module->addMethod("aesEncrypt", FunctionType::withOptional(Type::Any(), {s, s, s}, 2));
    // All three Strings are required here although aesEncrypt accepts two: a vector chosen at
    // random during encryption has to be supplied again to decrypt.
    module->addMethod("aesDecrypt", Type::makeFunction(s, {s, s, s}));
    // 16 bytes when the count is left out.
    module->addMethod("randomBytes", FunctionType::withOptional(s, {i}, 0));
    // Differs from randomBytes only in its result, an array of Int instead of a String.
    module->addMethod("randomBytesArray", FunctionType::withOptional(Type::makeArray(i), {i}, 0));
    module->addMethod("randomUUID", Type::makeFunction(s, {}));
    module->addMethod("uuid", Type::makeFunction(s, {}));
    module->addMethod("randomHex", FunctionType::withOptional(s, {i}, 0));
    // Both Ints are required; there is no form with a single limit.
    module->addMethod("randomInt", Type::makeFunction(i, {i, i}));
    module->addMethod("randomFloat", Type::makeFunction(Type::Float(), {}));
    // 10000 iterations and a 32-byte key when left out.
    module->addMethod("pbkdf2", FunctionType::withOptional(s, {s, s, i, i}, 2));
    // These four names exist in the encoding module as well. Each module has its own entries, so
    // changing a signature there does not change it here.
    for (const char* name : {"base64Encode", "base64Decode", "hexEncode", "hexDecode"})
        module->addMethod(name, Type::makeFunction(s, {s}));
    module->addMethod("timingSafeEqual", Type::makeFunction(Type::Boolean(), {s, s}));
    checker.currentScope->define(Symbol(SymbolKind::Module, "crypto", std::move(module), location));
}

void declareRegexModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& s = Type::String();
    const auto& i = Type::Int();
    const auto& b = Type::Boolean();
    auto texts = Type::makeArray(s);

    // Built before Regex, whose match and search return it. Both return this class and not an
    // optional type, so a script asks matched() whether anything was found.
    auto match = checker.makeClassType("RegexMatch");
    match->membersKnown = true;
    match->addMethod("matched", Type::makeFunction(b, {}));
    match->addMethod("value", Type::makeFunction(s, {}));
    match->addMethod("group", Type::makeFunction(s, {i}));
    match->addMethod("groups", Type::makeFunction(texts, {}));
    for (const char* name : {"start", "end", "length"}) match->addMethod(name, Type::makeFunction(i, {}));
    // The map entry lets annotations find the class by name, and the symbol below makes the same
    // name visible in the scope. Both hold the same type object that the signatures refer to.
    checker.namedTypes["RegexMatch"] = match;
    checker.currentScope->define(Symbol(SymbolKind::Class, "RegexMatch", match, location));

    auto regex = checker.makeClassType("Regex");
    regex->membersKnown = true;
    regex->addMethod("test", Type::makeFunction(b, {s}));
    regex->addMethod("match", Type::makeFunction(match, {s}));
    regex->addMethod("search", Type::makeFunction(match, {s}));
    regex->addMethod("findAll", Type::makeFunction(texts, {s}));
    regex->addMethod("replace", Type::makeFunction(s, {s, s}));
    regex->addMethod("replaceAll", Type::makeFunction(s, {s, s}));
    // The text is required and the Int limit may be left out, so split(text) and split(text, 3)
    // both fit.
    regex->addMethod("split", FunctionType::withOptional(texts, {s, i}, 1));
    regex->addMethod("pattern", Type::makeFunction(s, {}));
    checker.namedTypes["Regex"] = regex;
    checker.currentScope->define(Symbol(SymbolKind::Class, "Regex", regex, location));

    auto module = checker.makeClassType("regex");
    // The option letters are empty and the split has no limit when left out.
    module->addMethod("compile", FunctionType::withOptional(regex, {s, s}, 1));
    // The module-level forms take one String more than the Regex methods, since no compiled
    // pattern is at hand, and then the optional option letters: Regex.test takes one String,
    // regex.test two or three.
    module->addMethod("test", FunctionType::withOptional(b, {s, s, s}, 2));
    module->addMethod("match", FunctionType::withOptional(match, {s, s, s}, 2));
    module->addMethod("search", FunctionType::withOptional(match, {s, s, s}, 2));
    module->addMethod("findAll", FunctionType::withOptional(texts, {s, s, s}, 2));
    module->addMethod("replace", FunctionType::withOptional(s, {s, s, s, s}, 3));
    module->addMethod("replaceAll", FunctionType::withOptional(s, {s, s, s, s}, 3));
    // The optional third argument is the Int limit, so option letters have no place here. A script
    // that needs both goes through compile(pattern, options).split(text, limit).
    module->addMethod("split", FunctionType::withOptional(texts, {s, s, i}, 2));
    module->addMethod("escape", Type::makeFunction(s, {s}));
    checker.currentScope->define(Symbol(SymbolKind::Module, "regex", std::move(module), location));
}

} // namespace vesk
