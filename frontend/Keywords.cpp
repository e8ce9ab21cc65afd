/*
 * Maps a word to its token type by exact comparison with a fixed set of spellings, grouped by
 * their length in bytes. The lookup keeps no state and has no failure result: a word that matches
 * nothing comes back as Identifier. Some types have two spellings, so the type alone does not tell
 * how the word was written.
 */
#include "frontend/Keywords.h"

namespace vesk {

// Dispatch on the length first, so most names are rejected after one or two comparisons;
// the commonest keywords of each length come first.
TokenType keywordOrIdentifier(std::string_view text) {
    // A keyword has to stand under the case of its own length; under another, its comparison could
    // never succeed. For example, "iffy" goes to case 4, fails the seven comparisons there and is
    // never tested against "if".
    switch (text.size()) {
    case 2:
        if (text == "fn") return TokenType::Function;
        if (text == "if") return TokenType::If;
        if (text == "do") return TokenType::Do;
        if (text == "js") return TokenType::Js;
        break;
    case 3:
        if (text == "let") return TokenType::Let;
        if (text == "new") return TokenType::New;
        if (text == "int") return TokenType::Int;
        if (text == "for") return TokenType::For;
        if (text == "use") return TokenType::Use;
        // Only these two spellings give Use; "USE" has the same length but ends up as Identifier.
        if (text == "Use") return TokenType::Use;
        if (text == "not") return TokenType::Not;
        if (text == "try") return TokenType::Try;
        break;
    case 4:
        if (text == "else") return TokenType::Else;
        if (text == "true") return TokenType::True;
        if (text == "null") return TokenType::Null;
        if (text == "void") return TokenType::Void;
        if (text == "bool") return TokenType::Bool;
        if (text == "case") return TokenType::Case;
        if (text == "when") return TokenType::When;
        break;
    case 5:
        if (text == "class") return TokenType::Class;
        if (text == "Class") return TokenType::Class;
        if (text == "while") return TokenType::While;
        if (text == "false") return TokenType::False;
        if (text == "float") return TokenType::Float;
        if (text == "match") return TokenType::Match;
        if (text == "break") return TokenType::Break;
        if (text == "catch") return TokenType::Catch;
        if (text == "throw") return TokenType::Throw;
        if (text == "async") return TokenType::Async;
        if (text == "await") return TokenType::Await;
        if (text == "state") return TokenType::State;
        if (text == "style") return TokenType::Style;
        if (text == "route") return TokenType::Route;
        break;
    case 6:
        if (text == "return") return TokenType::Return;
        if (text == "string") return TokenType::String;
        if (text == "switch") return TokenType::Switch;
        if (text == "effect") return TokenType::Effect;
        if (text == "global") return TokenType::Global;
        break;
    case 7:
        if (text == "foreach") return TokenType::Foreach;
        if (text == "default") return TokenType::Default;
        if (text == "finally") return TokenType::Finally;
        // Gives the same type as "bool" in case 4; lowercase "boolean" stays an identifier.
        if (text == "Boolean") return TokenType::Bool;
        if (text == "cleanup") return TokenType::Cleanup;
        break;
    case 8:
        if (text == "function") return TokenType::Function;
        if (text == "continue") return TokenType::Continue;
        break;
    case 9:
        if (text == "component") return TokenType::Component;
        break;
    }
    // Reached when no word of the length matches, and for lengths without a case: empty text, one
    // byte, or ten bytes and more.
    return TokenType::Identifier;
}

} // namespace vesk
