#pragma once

#include <cstddef>
#include <string_view>

namespace vesk::lsp {

// The largest document that the server lexes, parses, checks or formats. The syntax tree of
// dense code costs a few hundred times the size of its text, so a larger document is only
// stored: it gets one diagnostic saying so, and no analysis for any request.
constexpr size_t MAX_CHECKED_DOCUMENT_BYTES = size_t(2) << 20;

inline bool isCheckable(std::string_view text) { return text.size() <= MAX_CHECKED_DOCUMENT_BYTES; }

} // namespace vesk::lsp
