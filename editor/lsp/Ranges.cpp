/*
 * Builds protocol position and range objects from 0-based numbers, and turns 1-based source
 * locations into such numbers.
 */
#include "editor/lsp/Ranges.h"

#include <limits>

#include "editor/protocol/JsonFields.h"

namespace vesk::lsp {

using editor::makeNumber;
using editor::makeObject;

stdlib::JsonValue makePosition(int64_t line, int64_t character) {
    return makeObject({{"line", makeNumber(double(line))}, {"character", makeNumber(double(character))}});
}

stdlib::JsonValue makeRange(int64_t startLine, int64_t startCharacter, int64_t endLine, int64_t endCharacter) {
    return makeObject({{"start", makePosition(startLine, startCharacter)}, {"end", makePosition(endLine, endCharacter)}});
}

int64_t toZeroBased(uint64_t oneBased) {
    if (oneBased == 0)
        return 0;
    // Positions are 32-bit on the wire; a location beyond that is clamped, not wrapped.
    uint64_t limit = uint64_t(std::numeric_limits<int32_t>::max());
    // The comparison is done unsigned, before the cast: 1 gives 0, while 2147483649 gives
    // 2147483648, which is over the limit and becomes 2147483647.
    return int64_t(oneBased - 1 > limit ? limit : oneBased - 1);
}

} // namespace vesk::lsp
