/*
 * Gives scripts regular expressions in two forms: functions of the "regex" module that take the
 * pattern on each call, and Regex objects from compile that carry a compiled expression. Both
 * forms hand their results to the same helpers, so a search ends in a RegexMatch object, an array
 * of texts, a String or a Bool. Calls with too few arguments get an empty or no-match result, and
 * exhausted engine limits become script errors. A RegexMatch wraps a shared record, or a null
 * pointer when nothing matched, and its methods handle both.
 */
#include "runtime/native/DeferredMethods.h"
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
    if (!pcre.available()) native::throwError(interp, pcre.failure());
}

// A search that ran out of the engine's limits is a script error, never a quiet "no match".
template <typename Body> NativeBody searching(Interpreter& interp, Body body) {
    // The body is copied into the closure, which may be called long after initRegexModule has
    // returned; the interpreter is held by reference and must outlive it.
    return [&interp, body](const std::vector<Value>& args) -> Value {
        try {
            return body(args);
        } catch (const stdlib::RegexLimitError& failure) {
            // No value is returned after this call, so throwError has to leave by throwing.
            native::throwError(interp, failure.what());
        }
    };
}

// The limit is -1 when the argument is missing, and otherwise its low 32 bits: 4294967301 becomes
// 5.
int32_t splitLimit(const std::vector<Value>& args, size_t i) {
    return int32_t(uint32_t(NativeArgs::integer(args, i, -1)));
}

} // namespace

void initRegexModule(Interpreter& interp) {
    ObjectBuilder module(interp, "regex");
    module
        .function("compile",
                  [&interp](const std::vector<Value>& args) {
                      // The engine is checked before the cache is asked, so a missing library is
                      // reported with the loader's reason before any pattern is compiled.
                      requireEngine(interp);
                      // Compiled expressions are immutable: a pattern compiled again (in a loop, or
                      // by each call of a function) shares the one compiled before.
                      return makeRegex(interp, stdlib::RegexCache::shared().get(NativeArgs::text(args, 0),
                                                                                NativeArgs::text(args, 1)));
                  })
        .function("test",
                  searching(interp, [&interp](const std::vector<Value>& args) {
                      requireEngine(interp);
                      // The size check comes first, so the arguments are not indexed when one is
                      // missing and the answer is false.
                      return Value::fromBool(args.size() >= 2 &&
                                             Regex::test(args[0].asString(), args[1].asString(), NativeArgs::text(args, 2)));
                  }))
        .function("match",
                  searching(interp, [&interp](const std::vector<Value>& args) {
                      requireEngine(interp);
                      // Too few arguments still give a RegexMatch object, so a script can call its
                      // methods without a null check.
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
                      if (args.size() < 2) return native::makeArray(interp);
                      return ScriptArrays::fromTexts(
                          interp, Regex::findAll(args[0].asString(), args[1].asString(), NativeArgs::text(args, 2)));
                  }))
        // The module's replace forms take the replacement before the text.
        .function("replace",
                  searching(interp, [&interp](const std::vector<Value>& args) {
                      requireEngine(interp);
                      if (args.size() < 3) return native::makeString(interp, std::string());
                      // The script's order is pattern, replacement, text, so arguments 1 and 2 are
                      // swapped for Regex::replace: replace("a", "b", "cat") searches "cat" and
                      // gives "cbt".
                      return native::makeString(interp, Regex::replace(args[0].asString(), args[2].asString(),
                                                              args[1].asString(), NativeArgs::text(args, 3)));
                  }))
        .function("replaceAll",
                  searching(interp, [&interp](const std::vector<Value>& args) {
                      requireEngine(interp);
                      if (args.size() < 3) return native::makeString(interp, std::string());
                      return native::makeString(interp, Regex::replaceAll(args[0].asString(), args[2].asString(),
                                                                 args[1].asString(), NativeArgs::text(args, 3)));
                  }))
        .function("split",
                  searching(interp, [&interp](const std::vector<Value>& args) {
                      requireEngine(interp);
                      if (args.size() < 2) return native::makeArray(interp);
                      // The third argument is the limit here, not the optional text that test,
                      // match and findAll read in that place.
                      return ScriptArrays::fromTexts(
                          interp, Regex::split(args[0].asString(), args[1].asString(), splitLimit(args, 2), ""));
                  }))
        // Escaping needs no engine.
        .function("escape", [&interp](const std::vector<Value>& args) {
            return native::makeString(interp, args.empty() ? std::string() : Regex::escape(args[0].asString()));
        });
    module.publish();
}

namespace {

using Args = std::vector<Value>;
using Compiled = std::shared_ptr<const Regex>;
// A match's record, or null for the no-match RegexMatch.
using Found = std::shared_ptr<const stdlib::RegexMatch>;

// A method of a compiled expression whose search may run out of the engine's limits.
template <Value (*body)(Interpreter&, const Compiled&, const Args&)>
Value searched(Interpreter& interp, const Compiled& regex, const Args& args) {
    // Does for compiled expressions what searching does for module functions. The body is a
    // template argument, so each instance is a plain function that needs no captures to sit in the
    // method table. The engine is not checked again, since compile did that before it made the
    // object.
    try {
        return body(interp, regex, args);
    } catch (const stdlib::RegexLimitError& failure) {
        native::throwError(interp, failure.what());
    }
}

Value regexTest(Interpreter&, const Compiled& regex, const Args& args) {
    // The empty check short-circuits, so a call without a text gives false and never reads
    // args[0].
    return Value::fromBool(!args.empty() && regex->test(args[0].asString()));
}
Value regexMatch(Interpreter& interp, const Compiled& regex, const Args& args) {
    return makeRegexMatch(interp, args.empty() ? std::nullopt : regex->match(args[0].asString()));
}
Value regexSearch(Interpreter& interp, const Compiled& regex, const Args& args) {
    return makeRegexMatch(interp, args.empty() ? std::nullopt : regex->search(args[0].asString()));
}
Value regexFindAll(Interpreter& interp, const Compiled& regex, const Args& args) {
    if (args.empty()) return native::makeArray(interp);
    return ScriptArrays::fromTexts(interp, regex->findAll(args[0].asString()));
}
Value regexReplace(Interpreter& interp, const Compiled& regex, const Args& args) {
    if (args.size() < 2) return native::makeString(interp, std::string());
    // The arguments are passed on in the order given, unlike the module's replace, which swaps its
    // last two.
    return native::makeString(interp, regex->replace(args[0].asString(), args[1].asString()));
}
Value regexReplaceAll(Interpreter& interp, const Compiled& regex, const Args& args) {
    if (args.size() < 2) return native::makeString(interp, std::string());
    return native::makeString(interp, regex->replaceAll(args[0].asString(), args[1].asString()));
}
Value regexSplit(Interpreter& interp, const Compiled& regex, const Args& args) {
    if (args.empty()) return native::makeArray(interp);
    // The limit is argument 1 here, because the pattern belongs to the object and is not passed.
    return ScriptArrays::fromTexts(interp, regex->split(args[0].asString(), splitLimit(args, 1)));
}

// The method table is a function-local static, built on the first call and shared by all Regex
// objects. Its entries receive the interpreter on each call, so they must not capture one.
MethodsOf<Compiled>& regexObjects() {
    static MethodsOf<Compiled> objects(
        Name("Regex"),
        {
            {"test", searched<regexTest>},
            {"match", searched<regexMatch>},
            {"search", searched<regexSearch>},
            {"findAll", searched<regexFindAll>},
            {"replace", searched<regexReplace>},
            {"replaceAll", searched<regexReplaceAll>},
            {"split", searched<regexSplit>},
            {"pattern", [](Interpreter& interp, const Compiled& regex, const Args&) { return native::makeString(interp, regex->pattern); }},
        });
    return objects;
}

// Returns a reference, so the no-match case needs a string that outlives the call, which the
// static provides. A reference into a record is valid only while that record is held.
const std::string& matchedValue(const Found& found) {
    static const std::string none;
    return found ? found->value : none;
}

MethodsOf<Found>& matchObjects() {
    static MethodsOf<Found> objects(
        Name("RegexMatch"),
        {
            {"matched", [](Interpreter&, const Found& found, const Args&) { return Value::fromBool(found != nullptr); }},
            {"value", [](Interpreter& interp, const Found& found, const Args&) { return native::makeString(interp, matchedValue(found)); }},
            {"group",
             [](Interpreter& interp, const Found& found, const Args& args) {
                 // A missing index becomes -1, which as uint64_t is 18446744073709551615. The
                 // single comparison with the group count therefore rejects negative and too large
                 // indexes alike, and both give an empty string.
                 auto index = uint64_t(NativeArgs::integer(args, 0, -1));
                 bool held = found && index < found->groups.size();
                 return native::makeString(interp, held ? found->groups[index] : std::string());
             }},
            {"groups",
             [](Interpreter& interp, const Found& found, const Args&) {
                 // The record is const and shared, so the groups are copied; fromTexts then moves
                 // the strings out of its own copy.
                 return ScriptArrays::fromTexts(interp, found ? found->groups : std::vector<std::string>());
             }},
            {"start", [](Interpreter&, const Found& found, const Args&) { return Value::fromInt(found ? found->start : -1); }},
            {"end", [](Interpreter&, const Found& found, const Args&) { return Value::fromInt(found ? found->end : -1); }},
            {"length", [](Interpreter&, const Found& found, const Args&) { return Value::fromInt(found ? found->length : 0); }},
        });
    return objects;
}

} // namespace

Value makeRegex(Interpreter& interp, std::shared_ptr<const Regex> regex) {
    return regexObjects().make(interp, std::move(regex));
}

// A record that did not match is the no-match RegexMatch.
Value makeRegexMatch(Interpreter& interp, const std::optional<stdlib::RegexMatch>& match) {
    // An absent optional and a record with matched false both become null. A real match is copied
    // to the heap, so the script object does not depend on the caller's optional.
    Found found = match && match->matched ? std::make_shared<const stdlib::RegexMatch>(*match) : nullptr;
    return matchObjects().make(interp, std::move(found));
}

} // namespace vesk
