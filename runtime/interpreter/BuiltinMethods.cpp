/*
 * Turns a member name into the kind of built-in string or array method it stands for, by comparing
 * it in turn with the shared CommonNames entries. The two lookups are independent, so one name can
 * be known to both, as `length` is, or to just one.
 */
#include "runtime/interpreter/BuiltinMethods.h"

#include "runtime/interpreter/CommonNames.h"

namespace vesk {

StringMethod stringMethodOf(Name member) {
    const CommonNames& n = CommonNames::get();
    if (member == n.length) return StringMethod::Length;
    if (member == n.contains) return StringMethod::Contains;
    if (member == n.startsWith) return StringMethod::StartsWith;
    if (member == n.endsWith) return StringMethod::EndsWith;
    if (member == n.substring) return StringMethod::Substring;
    if (member == n.replace) return StringMethod::Replace;
    if (member == n.split) return StringMethod::Split;
    if (member == n.trim) return StringMethod::Trim;
    // Both spellings give one kind, so code that dispatches on the kind cannot tell which was
    // written.
    if (member == n.toUpper || member == n.toUpperCase) return StringMethod::Upper;
    if (member == n.toLower || member == n.toLowerCase) return StringMethod::Lower;
    return StringMethod::None;
}

ArrayMethod arrayMethodOf(Name member) {
    const CommonNames& n = CommonNames::get();
    if (member == n.add || member == n.push) return ArrayMethod::Push;
    if (member == n.size || member == n.length) return ArrayMethod::Size;
    if (member == n.pop) return ArrayMethod::Pop;
    if (member == n.clear) return ArrayMethod::Clear;
    // An unmatched name is an ordinary result, not an error: `trim`, a string method, ends here.
    return ArrayMethod::None;
}

} // namespace vesk
