#pragma once

#include <string>
#include <string_view>

#include "stdlib/text/PcreCode.h"

namespace vesk::stdlib {

// Expands a replacement template for one match: "$$", "$&", "$`", "$'", "$n" and "$nn" (the
// second digit always belongs to the number; a group that does not exist or took no part
// inserts nothing); any other "$" is literal.
class RegexTemplate {
public:
    // `previousEnd` is where the text before this match starts (the end of the previous match).
    static void expand(std::string& out, std::string_view replacement, std::string_view text,
                       const PcreCode::Spans& match, size_t previousEnd);
};

} // namespace vesk::stdlib
