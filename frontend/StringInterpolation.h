#pragma once

#include "frontend/DiagnosticEngine.h"
#include "frontend/ast/AST.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vesk {

// One piece of a string literal's text: a literal run, or a "{expression}" part.
struct InterpolationPiece {
    std::string text;                       // the literal run, when `expression` is null
    std::shared_ptr<Expression> expression; // the parsed part
    size_t open = 0;                        // where the part's "{" stands in the text
};

// A part whose braces hold an expression followed by more text ("{\"k\": 1}", "{1, 2}"):
// it is not expanded, and the checker reports the text.
struct InterpolationLeftover {
    std::shared_ptr<Expression> expression; // what parsed before the rest
    size_t from = 0;                        // the rest, in the literal's text: [from, to)
    size_t to = 0;
};

// Splits `text` (a string literal's value as the lexer left it) from `start` into literal
// runs and parsed parts by the escape rules of interpolation: a backslash before a brace and
// a doubled brace write the brace; a part that is blank, does not lex or parse cleanly, or
// leaves text after its expression stays in the text as written. Such leftovers are listed
// in `leftovers` when it is given.
std::vector<InterpolationPiece> splitInterpolation(const std::string& text, size_t start,
                                                   std::vector<InterpolationLeftover>* leftovers = nullptr);

// Where the bytes [from, to) of a string literal's value stand in its source text, the
// literal's token being at `literal` in a text the engine holds; escapes count as written.
// The literal's own place when the engine holds no such text.
SourceLocation locateInStringLiteral(const DiagnosticEngine& engine, const SourceLocation& literal, size_t from,
                                     size_t to);

} // namespace vesk
