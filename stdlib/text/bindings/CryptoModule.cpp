/*
 * Builds the script module "crypto" by binding names to the functions of Crypto. Each native body
 * checks how many arguments it got where it needs some, turns script values into C++ strings and
 * numbers, makes the call and wraps the result as a script value. Functions that only take and
 * return text share three adapters, chosen by argument count; the rest have their own lambdas.
 * Many bodies hold the interpreter by reference, so it must outlive the module's functions.
 */
#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/text/bindings/TextModules.h"
#include "stdlib/text/Crypto.h"
#include "stdlib/text/bindings/ScriptArrays.h"

namespace vesk {

using stdlib::Crypto;

namespace {

// With no argument the operation is not called and the result is an empty string; an argument that
// is itself empty does reach the operation. Extra arguments are ignored.
NativeBody oneText(Interpreter& interp, std::string (*operation)(const std::string&)) {
    return [&interp, operation](const std::vector<Value>& args) {
        return native::makeString(interp, args.empty() ? std::string() : operation(args[0].asString()));
    };
}

NativeBody twoTexts(Interpreter& interp, std::string (*operation)(const std::string&, const std::string&)) {
    return [&interp, operation](const std::vector<Value>& args) {
        return native::makeString(interp, args.size() < 2 ? std::string() : operation(args[0].asString(), args[1].asString()));
    };
}

// All three arguments are required: hmac or aesDecrypt called with two gives an empty string, not
// an error.
NativeBody threeTexts(Interpreter& interp,
                      std::string (*operation)(const std::string&, const std::string&, const std::string&)) {
    return [&interp, operation](const std::vector<Value>& args) {
        if (args.size() < 3) return native::makeString(interp, std::string());
        return native::makeString(interp, operation(args[0].asString(), args[1].asString(), args[2].asString()));
    };
}

// The fallback count for both the text and the array form of the random bytes.
constexpr int64_t DEFAULT_RANDOM_BYTES = 16;

} // namespace

void initCryptoModule(Interpreter& interp) {
    ObjectBuilder module(interp, "crypto");
    module.function("md5", oneText(interp, Crypto::md5))
        .function("sha1", oneText(interp, Crypto::sha1))
        .function("sha256", oneText(interp, Crypto::sha256))
        .function("sha512", oneText(interp, Crypto::sha512))
        .function("hmacSha256", twoTexts(interp, Crypto::hmacSha256))
        .function("hmacSha512", twoTexts(interp, Crypto::hmacSha512))
        .function("hmacMd5", twoTexts(interp, Crypto::hmacMd5))
        .function("hmac", threeTexts(interp, Crypto::hmac))
        .function("aesEncrypt",
                  [&interp](const std::vector<Value>& args) {
                      // Success returns an object with two fields, so too few arguments give a
                      // default Value here and not the empty string the text functions use.
                      if (args.size() < 2) return Value();
                      // Only the first two arguments are checked for, so the third may be left out
                      // and is read through the helper instead of by index.
                      auto [ciphertext, iv] =
                          Crypto::aesEncrypt(args[0].asString(), args[1].asString(), NativeArgs::text(args, 2));
                      ObjectBuilder result(interp, "AESResult");
                      result.field("ciphertext", native::makeString(interp, std::move(ciphertext)));
                      result.field("iv", native::makeString(interp, std::move(iv)));
                      return result.value();
                  })
        .function("aesDecrypt", threeTexts(interp, Crypto::aesDecrypt))
        .function("randomBytes",
                  [&interp](const std::vector<Value>& args) {
                      return native::makeString(interp, 
                          Crypto::randomBytes(uint64_t(NativeArgs::integer(args, 0, DEFAULT_RANDOM_BYTES))));
                  })
        .function("randomBytesArray",
                  [&interp](const std::vector<Value>& args) {
                      return ScriptArrays::fromBytes(
                          interp, Crypto::randomBytesArray(uint64_t(NativeArgs::integer(args, 0, DEFAULT_RANDOM_BYTES))));
                  })
        .function("randomUUID",
                  [&interp](const std::vector<Value>&) { return native::makeString(interp, Crypto::randomUUID()); });
    // The aliases reuse the function values already stored in the module, so they must come after
    // randomUUID and randomBytes have been added. That is why the chain of calls is broken here.
    module.field("uuid", module.object()->getField("randomUUID"));
    module.field("randomHex", module.object()->getField("randomBytes"));
    module
        .function("randomInt",
                  [](const std::vector<Value>& args) {
                      // Both bounds are needed; with fewer the result is 0 and no random number is
                      // drawn.
                      if (args.size() < 2) return Value::fromInt(0);
                      return Value::fromInt(
                          Crypto::randomInt(NativeArgs::integer(args, 0), NativeArgs::integer(args, 1)));
                  })
        .function("randomFloat", [](const std::vector<Value>&) { return Value::fromFloat(Crypto::randomFloat()); })
        .function("pbkdf2",
                  [&interp](const std::vector<Value>& args) {
                      // The first two arguments are required. The iteration count and the key
                      // length are optional and fall back to 10000 and 32.
                      if (args.size() < 2) return native::makeString(interp, std::string());
                      auto iterations = int32_t(uint32_t(NativeArgs::integer(args, 2, 10000)));
                      auto keyLength = uint64_t(NativeArgs::integer(args, 3, 32));
                      return native::makeString(interp, 
                          Crypto::pbkdf2(args[0].asString(), args[1].asString(), iterations, keyLength));
                  })
        .function("base64Encode", oneText(interp, Crypto::base64Encode))
        .function("base64Decode", oneText(interp, Crypto::base64Decode))
        .function("hexEncode", oneText(interp, Crypto::hexEncode))
        .function("hexDecode", oneText(interp, Crypto::hexDecode))
        .function("timingSafeEqual", [](const std::vector<Value>& args) {
            // The count is tested first, so a missing argument gives false and args[1] is not read
            // out of range.
            return Value::fromBool(args.size() >= 2 && Crypto::timingSafeEqual(args[0].asString(), args[1].asString()));
        });
    // Comes last, when all functions, fields and aliases are in place.
    module.publish();
}

} // namespace vesk
