#pragma once

#include "frontend/DiagnosticEngine.h"
#include "frontend/Lexer.h"
#include "frontend/Parser.h"
#include "frontend/ast/AST.h"
#include "web/BrowserRuntime.h"
#include "web/WebCompiler.h"

#include <gtest/gtest.h>

#include <string>

namespace vesk::webtest {

// Parses `source` as a web program and compiles it; the script comes back without the runtime.
struct Compiled {
    DiagnosticEngine engine;
    WebCompilationResult result;
    std::string body; // app.js after the runtime text

    explicit Compiled(const std::string& source) {
        Lexer lexer(source, FilePath("test.vesk"), engine);
        Parser parser(lexer.tokenize(), engine);
        parser.webMode = true;
        auto program = parser.parseProgram();
        EXPECT_FALSE(engine.hasErrors) << source;
        if (!program) return;
        WebCompiler compiler(engine);
        result = compiler.compile(*program, "App");
        std::string_view runtime = browserRuntimeText();
        EXPECT_EQ(result.js.compare(0, runtime.size(), runtime), 0);
        body = result.js.substr(runtime.size());
    }
};

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace vesk::webtest
