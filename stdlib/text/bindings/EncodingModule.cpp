/*
 * Fills the script module "encoding" with native functions wrapped around plain C++ codecs. Small
 * adapters, one for each codec signature, capture a function pointer and return a closure that
 * converts the script arguments, calls the codec and boxes its result. Closures that allocate
 * script values hold the interpreter by reference, so it must outlive them. The JSON functions go
 * straight between script values and text, and their second names are added as fields once the
 * functions exist.
 */
#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/text/Encoding.h"
#include "stdlib/text/bindings/ScriptArrays.h"
#include "stdlib/text/bindings/JsonBinding.h"
#include "stdlib/text/bindings/TextModules.h"

namespace vesk {

using stdlib::Encoding;

namespace {

using TextCodec = std::string (*)(const std::string&);

// With no arguments the codec is not called and the script gets an empty string; further arguments
// are ignored.
NativeBody textToText(Interpreter& interp, TextCodec codec) {
    return [&interp, codec](const std::vector<Value>& args) {
        return native::makeString(interp, args.empty() ? std::string() : codec(args[0].asString()));
    };
}

NativeBody textToBytes(Interpreter& interp, std::vector<uint8_t> (*codec)(const std::string&)) {
    return [&interp, codec](const std::vector<Value>& args) {
        if (args.empty()) return native::makeArray(interp);
        return ScriptArrays::fromBytes(interp, codec(args[0].asString()));
    };
}

NativeBody bytesToText(Interpreter& interp, std::string (*codec)(const std::vector<uint8_t>&)) {
    return [&interp, codec](const std::vector<Value>& args) {
        // A missing argument or one that is not an array gives nullopt and so an empty string,
        // while an empty array still reaches the codec.
        auto bytes = ScriptArrays::readBytes(args, 0);
        return native::makeString(interp, bytes ? codec(*bytes) : std::string());
    };
}

NativeBody pack(Interpreter& interp, std::string (*codec)(int32_t)) {
    return [&interp, codec](const std::vector<Value>& args) {
        // Only the low 32 bits are kept, so large values wrap instead of failing: 4294967295 packs
        // as -1 and 4294967296 as 0.
        return native::makeString(interp, codec(int32_t(uint32_t(NativeArgs::integer(args, 0)))));
    };
}

// Takes no interpreter, because an Int is made without one.
NativeBody unpack(int32_t (*codec)(const std::string&)) {
    return [codec](const std::vector<Value>& args) {
        return Value::fromInt(args.empty() ? 0 : codec(args[0].asString()));
    };
}

} // namespace

void initEncodingModule(Interpreter& interp) {
    ObjectBuilder module(interp, "encoding");
    module.function("base64Encode", textToText(interp, Encoding::base64Encode))
        .function("base64Decode", textToText(interp, Encoding::base64Decode))
        .function("base64UrlEncode", textToText(interp, Encoding::base64UrlEncode))
        .function("base64UrlDecode", textToText(interp, Encoding::base64UrlDecode))
        .function("hexEncode", textToText(interp, Encoding::hexEncode))
        .function("hexDecode", textToText(interp, Encoding::hexDecode))
        .function("urlEncode", textToText(interp, Encoding::urlEncode))
        .function("urlDecode", textToText(interp, Encoding::urlDecode))
        .function("htmlEscape", textToText(interp, Encoding::htmlEscape))
        .function("htmlUnescape", textToText(interp, Encoding::htmlUnescape))
        .function("utf8Encode", textToBytes(interp, Encoding::utf8Encode))
        .function("utf8Decode", bytesToText(interp, Encoding::utf8Decode))
        .function("asciiEncode", textToBytes(interp, Encoding::asciiEncode))
        .function("asciiDecode", bytesToText(interp, Encoding::asciiDecode))
        .function("packInt32LE", pack(interp, Encoding::packInt32LE))
        .function("unpackInt32LE", unpack(Encoding::unpackInt32LE))
        .function("packInt32BE", pack(interp, Encoding::packInt32BE))
        .function("unpackInt32BE", unpack(Encoding::unpackInt32BE))
        .function("crc32",
                  [](const std::vector<Value>& args) {
                      return Value::fromInt(args.empty() ? 0 : int64_t(Encoding::crc32(args[0].asString())));
                  })
        .function("rot13", textToText(interp, Encoding::rot13))
        .function("jsonStringify", [&interp](const std::vector<Value>& args) {
            // This is a String holding the JSON text, not the script's null value.
            if (args.empty()) return native::makeString(interp, "null");
            int indent = int32_t(uint32_t(NativeArgs::integer(args, 1)));
            return native::makeString(interp, writeScriptJson(args[0], indent));
        });
    // The alias reads the function back from the module object, so jsonStringify must be
    // registered before this line; both names then share one function.
    module.field("jsonEncode", module.object()->getField("jsonStringify"));
    module.function("jsonParse", [&interp](const std::vector<Value>& args) {
        // A call without arguments gives null, just as malformed text does.
        if (args.empty()) return Value();
        return readScriptJson(interp, args[0].asString());
    });
    module.field("jsonDecode", module.object()->getField("jsonParse"));
    module.publish();
}

} // namespace vesk
