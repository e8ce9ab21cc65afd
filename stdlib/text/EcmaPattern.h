#pragma once

#include <optional>
#include <string>

namespace vesk::stdlib {

// Rewrites a pattern in ECMAScript syntax into the PCRE2 syntax that means the same over
// bytes. PCRE2 gives many escapes and groups a meaning of its own (\a, \e, \h, \v, \Q..\E,
// \K, (*VERB), (?R), possessive quantifiers, ...); here an escape letter without an
// ECMAScript meaning stands for itself, \v is the vertical tab, and the groups and
// quantifiers that ECMAScript rejects are errors.
class EcmaPattern {
public:
    struct Translation {
        std::string text;
        // A back-reference inside the group it names (as in "(\\1+a)"): PCRE2's JIT answers
        // such patterns differently from its interpreter and from ECMAScript.
        bool refersIntoOpenGroup = false;
    };

    // The PCRE2 form, or nullopt with `error` set when ECMAScript rejects the pattern.
    static std::optional<Translation> translate(const std::string& pattern, std::string& error);
};

} // namespace vesk::stdlib
