#include "checker/signatures/TextDeclarations.h"

#include "checker/TypeChecker.h"

namespace vesk {

void declareEncodingModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& s = Type::String();
    const auto& i = Type::Int();
    auto bytes = Type::makeArray(i);
    auto module = checker.makeClassType("encoding");
    for (const char* name : {"base64Encode", "base64Decode", "base64UrlEncode", "base64UrlDecode", "hexEncode",
                             "hexDecode", "urlEncode", "urlDecode", "htmlEscape", "htmlUnescape"})
        module->addMethod(name, Type::makeFunction(s, {s}));
    module->addMethod("utf8Encode", Type::makeFunction(bytes, {s}));
    module->addMethod("utf8Decode", Type::makeFunction(s, {bytes}));
    module->addMethod("asciiEncode", Type::makeFunction(bytes, {s}));
    module->addMethod("asciiDecode", Type::makeFunction(s, {bytes}));
    module->addMethod("packInt32LE", Type::makeFunction(s, {i}));
    module->addMethod("unpackInt32LE", Type::makeFunction(i, {s}));
    module->addMethod("packInt32BE", Type::makeFunction(s, {i}));
    module->addMethod("unpackInt32BE", Type::makeFunction(i, {s}));
    module->addMethod("crc32", Type::makeFunction(i, {s}));
    module->addMethod("rot13", Type::makeFunction(s, {s}));
    module->addMethod("jsonEncode", Type::makeFunction(s, {Type::Any()}));
    module->addMethod("jsonStringify", Type::makeFunction(s, {Type::Any()}));
    module->addMethod("jsonDecode", Type::makeFunction(Type::Any(), {s}));
    module->addMethod("jsonParse", Type::makeFunction(Type::Any(), {s}));
    checker.currentScope->define(Symbol(SymbolKind::Module, "encoding", std::move(module), location));
}

void declareCryptoModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& s = Type::String();
    const auto& i = Type::Int();
    auto module = checker.makeClassType("crypto");
    for (const char* name : {"md5", "sha1", "sha256", "sha512"}) module->addMethod(name, Type::makeFunction(s, {s}));
    for (const char* name : {"hmacSha256", "hmacSha512", "hmacMd5"})
        module->addMethod(name, Type::makeFunction(s, {s, s}));
    module->addMethod("hmac", Type::makeFunction(s, {s, s, s}));
    module->addMethod("aesEncrypt", Type::makeFunction(Type::Any(), {s, s}));
    module->addMethod("aesDecrypt", Type::makeFunction(s, {s, s, s}));
    module->addMethod("randomBytes", Type::makeFunction(s, {i}));
    module->addMethod("randomBytesArray", Type::makeFunction(Type::makeArray(i), {i}));
    module->addMethod("randomUUID", Type::makeFunction(s, {}));
    module->addMethod("uuid", Type::makeFunction(s, {}));
    module->addMethod("randomHex", Type::makeFunction(s, {i}));
    module->addMethod("randomInt", Type::makeFunction(i, {i, i}));
    module->addMethod("randomFloat", Type::makeFunction(Type::Float(), {}));
    module->addMethod("pbkdf2", Type::makeFunction(s, {s, s}));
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

    auto match = checker.makeClassType("RegexMatch");
    match->addMethod("matched", Type::makeFunction(b, {}));
    match->addMethod("value", Type::makeFunction(s, {}));
    match->addMethod("group", Type::makeFunction(s, {i}));
    match->addMethod("groups", Type::makeFunction(texts, {}));
    for (const char* name : {"start", "end", "length"}) match->addMethod(name, Type::makeFunction(i, {}));
    checker.namedTypes["RegexMatch"] = match;
    checker.currentScope->define(Symbol(SymbolKind::Class, "RegexMatch", match, location));

    auto regex = checker.makeClassType("Regex");
    regex->addMethod("test", Type::makeFunction(b, {s}));
    regex->addMethod("match", Type::makeFunction(match, {s}));
    regex->addMethod("search", Type::makeFunction(match, {s}));
    regex->addMethod("findAll", Type::makeFunction(texts, {s}));
    regex->addMethod("replace", Type::makeFunction(s, {s, s}));
    regex->addMethod("replaceAll", Type::makeFunction(s, {s, s}));
    regex->addMethod("split", Type::makeFunction(texts, {s}));
    regex->addMethod("pattern", Type::makeFunction(s, {}));
    checker.namedTypes["Regex"] = regex;
    checker.currentScope->define(Symbol(SymbolKind::Class, "Regex", regex, location));

    auto module = checker.makeClassType("regex");
    module->addMethod("compile", Type::makeFunction(regex, {s}));
    module->addMethod("test", Type::makeFunction(b, {s, s}));
    module->addMethod("match", Type::makeFunction(match, {s, s}));
    module->addMethod("search", Type::makeFunction(match, {s, s}));
    module->addMethod("findAll", Type::makeFunction(texts, {s, s}));
    module->addMethod("replace", Type::makeFunction(s, {s, s, s}));
    module->addMethod("replaceAll", Type::makeFunction(s, {s, s, s}));
    module->addMethod("split", Type::makeFunction(texts, {s, s}));
    module->addMethod("escape", Type::makeFunction(s, {s}));
    checker.currentScope->define(Symbol(SymbolKind::Module, "regex", std::move(module), location));
}

} // namespace vesk
