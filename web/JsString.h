#pragma once

#include <string>
#include <string_view>

namespace vesk {

// `text` as a double-quoted JavaScript string literal that means exactly that text: quotes,
// backslashes, control characters and the two line separators U+2028/U+2029 are escaped, so
// any source text yields valid JavaScript. A backslash before "{" or "}" is the front end's
// mark of a literal brace and stands for the brace alone.
std::string jsString(std::string_view text);

} // namespace vesk
