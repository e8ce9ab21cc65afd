#pragma once

#include "frontend/DiagnosticEngine.h"
#include "frontend/SourceLocation.h"
#include "frontend/ast/Program.h"

#include <memory>
#include <string>

namespace vesk {

// Lexes and parses one source text with the caller's engine: the one way every reader of Vesk
// source (the commands, the test runner, both module loaders) turns text into a tree. Parsing
// is skipped when lexing recorded an error; null when lexing or parsing this text recorded one
// (errors the engine held before do not count).
std::shared_ptr<Program> parseSource(std::string text, FilePath path, DiagnosticEngine& diagnostics);

} // namespace vesk
