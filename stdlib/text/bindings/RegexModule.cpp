#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/text/PcreLibrary.h"
#include "stdlib/text/Regex.h"
#include "stdlib/text/RegexCache.h"
#include "stdlib/text/bindings/ScriptArrays.h"
#include "stdlib/text/bindings/TextModules.h"

namespace vesk {

using stdlib::Regex;

namespace {

// The engine's library is loaded on the first regular expression; without it every regex
// operation fails with the loader's reason instead of quietly matching nothing.
void requireEngine(Interpreter& interp) {
    const stdlib::PcreLibrary& pcre = stdlib::PcreLibrary::shared();
    if (!pcre.available()) interp.throwError(pcre.failure());
}

// A search that ran out of the engine's limits is a script error, never a quiet "no match".
template <typename Body> NativeBody searching(Interpreter& interp, Body body) {
    return [&interp, body](const std::vector<Value>& args) -> Value {
        try {
            return body(args);
        } catch (const stdlib::RegexLimitError& failure) {
            interp.throwError(failure.what());
        }
    };
}

int32_t splitLimit(const std::vector<Value>& args, size_t i) {
    return int32_t(uint32_t(NativeArgs::integer(args, i, -1)));
}

} // namespace

void initRegexModule(Interpreter& interp) {
    ObjectBuilder module(interp, "regex");
    module
        .function("compile",
                  [&interp](const std::vector<Value>& args) {
                      requireEngine(interp);
                      // Compiled expressions are immutable: a pattern compiled again (in a loop, or
                      // by each call of a function) shares the one compiled before.
                      return makeRegex(interp, stdlib::RegexCache::shared().get(NativeArgs::text(args, 0),
                                                                                NativeArgs::text(args, 1)));
                  })
        .function("test",
                  searching(interp, [&interp](const std::vector<Value>& args) {
                      requireEngine(interp);
                      return Value::fromBool(args.size() >= 2 &&
                                             Regex::test(args[0].asString(), args[1].asString(), NativeArgs::text(args, 2)));
                  }))
        .function("match",
                  searching(interp, [&interp](const std::vector<Value>& args) {
                      requireEngine(interp);
                      if (args.size() < 2) return makeRegexMatch(interp, std::nullopt);
                      return makeRegexMatch(interp, 
                          Regex::match(args[0].asString(), args[1].asString(), NativeArgs::text(args, 2)));
                  }))
        .function("search",
                  searching(interp, [&interp](const std::vector<Value>& args) {
                      requireEngine(interp);
                      if (args.size() < 2) return makeRegexMatch(interp, std::nullopt);
                      return makeRegexMatch(interp, 
                          Regex::search(args[0].asString(), args[1].asString(), NativeArgs::text(args, 2)));
                  }))
        .function("findAll",
                  searching(interp, [&interp](const std::vector<Value>& args) {
                      requireEngine(interp);
                      if (args.size() < 2) return interp.makeArray();
                      return ScriptArrays::fromTexts(
                          interp, Regex::findAll(args[0].asString(), args[1].asString(), NativeArgs::text(args, 2)));
                  }))
        // The module's replace forms take the replacement before the text.
        .function("replace",
                  searching(interp, [&interp](const std::vector<Value>& args) {
                      requireEngine(interp);
                      if (args.size() < 3) return interp.makeString(std::string());
                      return interp.makeString(Regex::replace(args[0].asString(), args[2].asString(),
                                                              args[1].asString(), NativeArgs::text(args, 3)));
                  }))
        .function("replaceAll",
                  searching(interp, [&interp](const std::vector<Value>& args) {
                      requireEngine(interp);
                      if (args.size() < 3) return interp.makeString(std::string());
                      return interp.makeString(Regex::replaceAll(args[0].asString(), args[2].asString(),
                                                                 args[1].asString(), NativeArgs::text(args, 3)));
                  }))
        .function("split",
                  searching(interp, [&interp](const std::vector<Value>& args) {
                      requireEngine(interp);
                      if (args.size() < 2) return interp.makeArray();
                      return ScriptArrays::fromTexts(
                          interp, Regex::split(args[0].asString(), args[1].asString(), splitLimit(args, 2), ""));
                  }))
        // Escaping needs no engine.
        .function("escape", [&interp](const std::vector<Value>& args) {
            return interp.makeString(args.empty() ? std::string() : Regex::escape(args[0].asString()));
        });
    module.publish();
}

Value makeRegex(Interpreter& interp, std::shared_ptr<const Regex> regex) {
    return ObjectBuilder(interp, "Regex")
        .function("test",
                  searching(interp, [regex](const std::vector<Value>& args) {
                      return Value::fromBool(!args.empty() && regex->test(args[0].asString()));
                  }))
        .function("match",
                  searching(interp, [regex, &interp](const std::vector<Value>& args) {
                      return makeRegexMatch(interp, args.empty() ? std::nullopt : regex->match(args[0].asString()));
                  }))
        .function("search",
                  searching(interp, [regex, &interp](const std::vector<Value>& args) {
                      return makeRegexMatch(interp, args.empty() ? std::nullopt : regex->search(args[0].asString()));
                  }))
        .function("findAll",
                  searching(interp, [regex, &interp](const std::vector<Value>& args) {
                      if (args.empty()) return interp.makeArray();
                      return ScriptArrays::fromTexts(interp, regex->findAll(args[0].asString()));
                  }))
        .function("replace",
                  searching(interp, [regex, &interp](const std::vector<Value>& args) {
                      if (args.size() < 2) return interp.makeString(std::string());
                      return interp.makeString(regex->replace(args[0].asString(), args[1].asString()));
                  }))
        .function("replaceAll",
                  searching(interp, [regex, &interp](const std::vector<Value>& args) {
                      if (args.size() < 2) return interp.makeString(std::string());
                      return interp.makeString(regex->replaceAll(args[0].asString(), args[1].asString()));
                  }))
        .function("split",
                  searching(interp, [regex, &interp](const std::vector<Value>& args) {
                      if (args.empty()) return interp.makeArray();
                      return ScriptArrays::fromTexts(interp, regex->split(args[0].asString(), splitLimit(args, 1)));
                  }))
        .function("pattern",
                  [regex, &interp](const std::vector<Value>&) { return interp.makeString(regex->pattern); })
        .value();
}

Value makeRegexMatch(Interpreter& interp, const std::optional<stdlib::RegexMatch>& match) {
    bool matched = match.has_value() && match->matched;
    std::string value = matched ? match->value : std::string();
    std::vector<std::string> groups = matched ? match->groups : std::vector<std::string>();
    int64_t start = matched ? match->start : -1;
    int64_t end = matched ? match->end : -1;
    int64_t length = matched ? match->length : 0;
    return ObjectBuilder(interp, "RegexMatch")
        .function("matched", [matched](const std::vector<Value>&) { return Value::fromBool(matched); })
        .function("value", [value, &interp](const std::vector<Value>&) { return interp.makeString(value); })
        .function("group",
                  [groups, &interp](const std::vector<Value>& args) {
                      auto index = uint64_t(NativeArgs::integer(args, 0, -1));
                      return interp.makeString(index < groups.size() ? groups[index] : std::string());
                  })
        .function("groups", [groups, &interp](const std::vector<Value>&) { return ScriptArrays::fromTexts(interp, groups); })
        .function("start", [start](const std::vector<Value>&) { return Value::fromInt(start); })
        .function("end", [end](const std::vector<Value>&) { return Value::fromInt(end); })
        .function("length", [length](const std::vector<Value>&) { return Value::fromInt(length); })
        .value();
}

} // namespace vesk
