// The names every program finds in its global scope.
#include "frontend/modules/BuiltinModules.h"
#include "runtime/builtins/NumberArguments.h"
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
    if (!args.empty()) {
        writeOut(args[0].toString());
        std::fflush(stdout);
    }
    line.clear();
    return blockingCall(interp, [&] {
        int c;
        bool any = false;
        while ((c = std::fgetc(stdin)) != EOF) {
            any = true;
            if (c == '\n') break;
            line += char(c);
        }
        return any;
    });
}

Value extreme(const Args& args, bool wantMax) {
    if (args.size() < 2) return Value();
    const Value &a = args[0], &b = args[1];
    if (a.tag != ValueType::Float && b.tag != ValueType::Float) {
        bool takeA = wantMax ? a.integer >= b.integer : a.integer <= b.integer;
        return Value::fromInt(takeA ? a.integer : b.integer);
    }
    double x = a.toDouble(), y = b.toDouble();
    bool takeB = wantMax ? y > x : y < x;
    return Value::fromFloat(takeB ? y : x);
}

} // namespace

void Interpreter::initGlobals() {
    auto define = [this](Name name, NativeBody body) { defineGlobal(name, makeNative(name, std::move(body))); };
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
        readLine(*this, args, line);
        return makeString(std::move(line));
    });
    define("input_int", [this](const Args& args) {
        std::string line;
        if (!readLine(*this, args, line)) return Value::fromInt(0);
        errno = 0;
        char* end = nullptr;
        long long parsed = std::strtoll(line.c_str(), &end, 10);
        if (end == line.c_str() || errno == ERANGE) return Value::fromInt(0);
        return Value::fromInt(parsed);
    });
    define("input_float", [this](const Args& args) {
        std::string line;
        if (!readLine(*this, args, line)) return Value::fromFloat(0.0);
        errno = 0;
        char* end = nullptr;
        double parsed = std::strtod(line.c_str(), &end);
        if (end == line.c_str() || errno == ERANGE) return Value::fromFloat(0.0);
        return Value::fromFloat(parsed);
    });
    define("typeof", [this, names = std::make_shared<NameStrings>()](const Args& args) {
        static const Name none("void");
        return names->of(*this, args.empty() ? none : scriptTypeNameOf(args[0]));
    });
    define("sizeof", [](const Args& args) {
        if (args.empty()) return Value::fromInt(0);
        if (args[0].tag == ValueType::String) return Value::fromInt(int64_t(args[0].asString().size()));
        if (auto* array = args[0].as<ArrayObject>()) return Value::fromInt(int64_t(array->elements.size()));
        return Value::fromInt(8);
    });
    define("min", [this](const Args& args) {
        if (!numbersGiven(*this, "min", args, 2)) [[unlikely]] return Value();
        return extreme(args, false);
    });
    define("max", [this](const Args& args) {
        if (!numbersGiven(*this, "max", args, 2)) [[unlikely]] return Value();
        return extreme(args, true);
    });
    define("abs", [this](const Args& args) {
        if (args.empty()) return Value();
        if (!numbersGiven(*this, "abs", args, 1)) [[unlikely]] return Value();
        if (args[0].tag == ValueType::Float) return Value::fromFloat(std::abs(args[0].number));
        int64_t v = args[0].integer;
        return Value::fromInt(v < 0 ? int64_t(0 - uint64_t(v)) : v);
    });
    define("assert", [this](const Args& args) {
        if (!args.empty() && args[0].isTruthy()) return Value();
        std::string message = "Assertion failure: " + (args.size() >= 2 ? args[1].toString() : std::string("Assertion failed"));
        diagnostics.error("E9001", message, innermostCallLocation());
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
        const std::string& text = args.size() >= 2 ? args[1].asString() : usual.str();
        Name name = text.empty() || text == usual.str() ? usual : Name(text);
        // The message string itself is kept; anything else reads as the empty message.
        if (!args.empty() && args[0].tag == ValueType::String && args[0].object) return createError(args[0], name);
        return createError(std::string(), name.str());
    });
    for (const BuiltinModule& module : builtinModules())
        if (module.preloaded && module.build) module.build(*this);
}

} // namespace vesk
