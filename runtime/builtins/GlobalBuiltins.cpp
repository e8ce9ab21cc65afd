// The names every program finds in its global scope.
#include "frontend/modules/BuiltinModules.h"
#include "runtime/builtins/NumberArguments.h"
#include "runtime/builtins/TypeNameStrings.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/NameStrings.h"
#include "runtime/native/BlockingCall.h"
#include "runtime/native/NativeArgs.h"
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/ArrayObject.h"
#include "runtime/objects/ScriptTypeName.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <memory>
#include <string>
#include <unordered_map>

namespace vesk {

namespace {

using Args = std::vector<Value>;

void writeOut(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// The text is put together first and written in one piece, with single spaces between the values:
// print(1, 2) gives "1 2" and print() gives nothing.
void writeValues(const Args& args) {
    std::string text;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) text += ' ';
        text += args[i].toString();
    }
    writeOut(text);
}

// Writes the prompt, then reads one line; false when nothing could be read. Other script
// threads evaluate while the line is awaited.
bool readLine(Interpreter& interp, const Args& args, std::string& line) {
    // The prompt is turned into text here, while the turn is held: the wait below must touch no
    // script value.
    if (!args.empty()) {
        writeOut(args[0].toString());
        std::fflush(stdout);
    }
    line.clear();
    return blockingCall(interp, [&] {
        int c;
        bool any = false;
        // The newline is read but not stored. A blank line gives true with empty text, and a last
        // line without a newline still counts; the result is false only when the very first read
        // fails.
        while ((c = std::fgetc(stdin)) != EOF) {
            any = true;
            if (c == '\n') break;
            line += char(c);
        }
        return any;
    });
}

// Two values that are not floats are compared as integers, so large ones keep all their digits:
// above 2^53 a double cannot tell every integer from the next. One float makes the result a float:
// min(2, 3.5) gives 2.0.
Value extremeOf(const Value& a, const Value& b, bool wantMax) {
    if (a.tag != ValueType::Float && b.tag != ValueType::Float) {
        bool takeA = wantMax ? a.integer >= b.integer : a.integer <= b.integer;
        return Value::fromInt(takeA ? a.integer : b.integer);
    }
    double x = a.toDouble(), y = b.toDouble();
    // The strict comparison keeps the first value on a tie and whenever a NaN is involved:
    // max(NaN, 1) is NaN, max(1, NaN) is 1.
    bool takeB = wantMax ? y > x : y < x;
    return Value::fromFloat(takeB ? y : x);
}

Value extreme(const Args& args, bool wantMax) {
    if (args.size() < 2) return Value();
    return extremeOf(args[0], args[1], wantMax);
}

// Null is left out, so the quick forms decline it and the body takes it as 0.
bool isNumber(const Value& v) { return v.tag == ValueType::Int || v.tag == ValueType::Float; }

Value absoluteOf(const Value& v) {
    if (v.tag == ValueType::Float) return Value::fromFloat(std::abs(v.number));
    int64_t n = v.integer;
    // Negated as unsigned, because negating the smallest int64 directly would overflow; that one
    // value, -2^63, comes back unchanged.
    return Value::fromInt(n < 0 ? int64_t(0 - uint64_t(n)) : n);
}

// A string counts its bytes, an array its elements, any other value 8, and no argument 0:
// sizeof("abc") is 3, sizeof(1.5) is 8.
Value sizeOf(const Value* args, size_t count) {
    if (count == 0) return Value::fromInt(0);
    if (args[0].tag == ValueType::String) return Value::fromInt(int64_t(args[0].asString().size()));
    if (auto* array = args[0].as<ArrayObject>()) return Value::fromInt(int64_t(array->elements.size()));
    return Value::fromInt(8);
}

const Name& voidName() {
    static const Name none("void");
    return none;
}

}  // namespace

// Values without a slot, such as class instances, are looked up by name. For the others, a slot
// whose tag is not String has not been filled yet.
Value TypeNameStrings::of(Interpreter& interp, const Value* args, size_t count) {
    if (count == 0) return byName.of(interp, voidName());
    const Value& v = args[0];
    Value* kept = keptFor(v);
    if (!kept) return byName.of(interp, scriptTypeNameOf(v));
    if (kept->tag != ValueType::String) {
        // A handful of kinds, each made and pinned once.
        *kept = interp.makeString(scriptTypeNameOf(v).str());
        interp.pin(*kept);
    }
    return *kept;
}

namespace {

// The quick forms: the type name and the size of anything, and the numeric builtins on numbers
// (anything else there is refused by the body, with its error).
bool typeofQuick(Interpreter& interp, void* state, const Value* args, size_t count, Value& result) {
    auto& names = *static_cast<TypeNameStrings*>(state);
    // A kind asked before: its string as it was kept.
    if (count != 0) [[likely]]
        if (const Value* kept = names.keptFor(args[0]); kept && kept->tag == ValueType::String) [[likely]] {
            result = *kept;
            return true;
        }
    result = names.of(interp, args, count);
    return true;
}

bool sizeofQuick(Interpreter&, void*, const Value* args, size_t count, Value& result) {
    result = sizeOf(args, count);
    return true;
}

// Returning false leaves the call to the body, which handles null and reports wrong types.
bool absQuick(Interpreter&, void*, const Value* args, size_t count, Value& result) {
    if (count == 0 || !isNumber(args[0])) return false;
    result = absoluteOf(args[0]);
    return true;
}

template <bool WantMax> bool extremeQuick(Interpreter&, void*, const Value* args, size_t count, Value& result) {
    if (count < 2 || !isNumber(args[0]) || !isNumber(args[1])) return false;
    result = extremeOf(args[0], args[1], WantMax);
    return true;
}

} // namespace

void Interpreter::initGlobals() {
    // The quick and the full form of a builtin share one helper, such as absoluteOf, so that both
    // give the same result; a change of behaviour belongs in the helper.
    auto define = [this](Name name, NativeBody body, NativeQuick quick = nullptr, void* quickState = nullptr) {
        Value native = makeNative(name, std::move(body));
        native.as<NativeFunctionObject>()->quick = quick;
        native.as<NativeFunctionObject>()->quickState = quickState;
        defineGlobal(name, native);
        return native;
    };
    define("print", [](const Args& args) {
        writeValues(args);
        std::fflush(stdout);
        return Value();
    });
    define("println", [](const Args& args) {
        writeValues(args);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        return Value();
    });
    define("input", [this](const Args& args) {
        std::string line;
        // The result is not looked at: at end of input `line` is empty, so the script gets the
        // same empty string as for a blank line.
        readLine(*this, args, line);
        return makeString(std::move(line));
    });
    define("input_int", [this](const Args& args) {
        std::string line;
        if (!readLine(*this, args, line)) return Value::fromInt(0);
        // strtoll sets errno only on failure, so an old ERANGE must be cleared first.
        errno = 0;
        char* end = nullptr;
        long long parsed = std::strtoll(line.c_str(), &end, 10);
        // Digits at the start are enough: "42abc" gives 42. With no digits, or a number beyond 64
        // bits, the result is 0.
        if (end == line.c_str() || errno == ERANGE) return Value::fromInt(0);
        return Value::fromInt(parsed);
    });
    define("input_float", [this](const Args& args) {
        std::string line;
        if (!readLine(*this, args, line)) return Value::fromFloat(0.0);
        errno = 0;
        char* end = nullptr;
        double parsed = std::strtod(line.c_str(), &end);
        // Out of range counts as unreadable here too: "1e400" gives 0.0, not infinity.
        if (end == line.c_str() || errno == ERANGE) return Value::fromFloat(0.0);
        return Value::fromFloat(parsed);
    });
    // The body's lambda shares ownership of the table; the quick form gets only the bare pointer
    // and relies on that.
    typeNames = std::make_shared<TypeNameStrings>();
    typeNameBuiltin = define("typeof", [this, names = typeNames](const Args& args) {
        return names->of(*this, args.data(), args.size());
    }, typeofQuick, typeNames.get()).object;
    define("sizeof", [](const Args& args) { return sizeOf(args.data(), args.size()); }, sizeofQuick);
    define("min", [this](const Args& args) {
        // A wrong type is reported and yields null; a missing argument passes this check and
        // yields null in `extreme` without an error.
        if (!numbersGiven(*this, "min", args, 2)) [[unlikely]] return Value();
        return extreme(args, false);
    }, extremeQuick<false>);
    define("max", [this](const Args& args) {
        if (!numbersGiven(*this, "max", args, 2)) [[unlikely]] return Value();
        return extreme(args, true);
    }, extremeQuick<true>);
    define("abs", [this](const Args& args) {
        if (args.empty()) return Value();
        if (!numbersGiven(*this, "abs", args, 1)) [[unlikely]] return Value();
        return absoluteOf(args[0]);
    }, absQuick);
    define("assert", [this](const Args& args) {
        // A call without arguments fails too. The message is the second argument: assert(false,
        // "x") reports "Assertion failure: x".
        if (!args.empty() && args[0].isTruthy()) return Value();
        std::string message = "Assertion failure: " + (args.size() >= 2 ? args[1].toString() : std::string("Assertion failed"));
        diagnostics.error("E9001", message, innermostCallLocation());
        // The diagnostic is recorded before the throw, because a thread started by `spawn` drops
        // this exception without reporting it.
        throw std::runtime_error(message);
    });
    define("panic", [this](const Args& args) -> Value {
        std::string message = "Panic: " + (args.empty() ? std::string("Panic encountered") : args[0].toString());
        diagnostics.error("E9002", message, innermostCallLocation());
        throw std::runtime_error(message);
    });
    define("List", [this](const Args&) { return makeArray(); });
    define("Error", [this](const Args& args) {
        static const Name usual("Error");
        // The second argument names the error; when it is missing or empty, the name is "Error".
        const std::string& text = args.size() >= 2 ? args[1].asString() : usual.str();
        Name name = text.empty() || text == usual.str() ? usual : Name(text);
        // The message string itself is kept; anything else reads as the empty message.
        if (!args.empty() && args[0].tag == ValueType::String && args[0].object) return createError(args[0], name);
        return createError(std::string(), name.str());
    });
    // A preloaded module without a build function is passed over.
    for (const BuiltinModule& module : builtinModules())
        if (module.preloaded && module.build) module.build(*this);
}

} // namespace vesk
