// A failed allocation inside a string or array method ends the run with E9000 at the call
// that made it, whether the method ran through its bound native or was applied at its site.
// This program's operator new refuses single blocks from a size on while a script runs, so
// memory runs out at a known step without filling the machine.
#include "checker/TypeChecker.h"
#include "cli/ReplacedAllocation.h"
#include "frontend/DiagnosticEngine.h"
#include "frontend/ParseSource.h"
#include "runtime/interpreter/Interpreter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

std::atomic<std::size_t> refusedFrom{~std::size_t(0)};

void* allocate(std::size_t size) {
    if (size >= refusedFrom.load(std::memory_order_relaxed)) throw std::bad_alloc();
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    return block;
}

} // namespace

VESK_REPLACE_ALLOCATION(allocate)

using namespace vesk;

namespace {

// Runs `source` with blocks of a megabyte and more refused; the diagnostics it left.
std::vector<Diagnostic> runOutOfMemory(const std::string& source) {
    DiagnosticEngine engine;
    auto program = parseSource(source, FilePath("grow.vesk"), engine);
    EXPECT_TRUE(program && !engine.hasErrors) << source;
    if (!program || engine.hasErrors) return engine.diagnostics;
    TypeChecker checker{engine};
    checker.check(*program);
    EXPECT_FALSE(engine.hasErrors) << source;
    {
        Interpreter interpreter(engine);
        testing::internal::CaptureStdout();
        refusedFrom = std::size_t(1) << 20;
        interpreter.interpret(*program);
        refusedFrom = ~std::size_t(0);
        testing::internal::GetCapturedStdout();
    }
    return engine.diagnostics;
}

} // namespace

TEST(AllocationFailure, NamesTheMethodCallThatRanOutOfMemory) {
    struct Case {
        const char* source;
        uint64_t line, column;
    };
    // Each program grows something in a loop until a block of a megabyte is asked for; the
    // call named is the method call that asked. A string grows by its own replace (its
    // arguments read where they lie, or one made by a call), or by a join before a split whose
    // array is sixteen times its length; an array grows by pushes of a constant, a name, or
    // a value made by a call.
    const Case cases[] = {
        {"function grow(): void {\n    let s: string = \"ab\"\n    while (true) { s = s.replace(\"a\", s) }\n}\ngrow()\n", 3, 24},
        {"function grow(): void {\n    let s: string = \"ab\"\n    while (true) {\n        s = s.trim().replace(\"a\", s)\n    }\n}\ngrow()\n",
         4, 13},
        {"function same(s: string): string { return s }\nfunction grow(): void {\n    let s: string = \"ab\"\n"
         "    while (true) { s = s.replace(\"a\", same(s)) }\n}\ngrow()\n",
         4, 24},
        {"let s: string = \"ab\"\nlet parts: string[] = []\nwhile (true) {\n    s = s + s\n    parts = s.split(\"\")\n}\n", 5, 13},
        {"function grow(): void {\n    let a: int[] = []\n    while (true) { a.push(1) }\n}\ngrow()\n", 3, 20},
        {"function grow(): void {\n    let a: int[] = []\n    let i: int = 7\n    while (true) {\n        a.push(i)\n    }\n}\ngrow()\n",
         5, 9},
        {"function seven(): int { return 7 }\nlet a: int[] = []\nwhile (true) {\n    a.push(seven())\n}\n", 4, 5},
        {"let a: string[][] = []\nwhile (true) {\n    let row: string[] = []\n    a.push(row)\n}\n", 4, 5},
    };
    for (const Case& c : cases) {
        std::vector<Diagnostic> diagnostics = runOutOfMemory(c.source);
        ASSERT_EQ(diagnostics.size(), 1u) << c.source;
        const Diagnostic& d = diagnostics[0];
        EXPECT_EQ(d.code, "E9000") << c.source;
        EXPECT_EQ(d.message, "Runtime error: std::bad_alloc") << c.source;
        EXPECT_EQ(d.location.file.str(), "grow.vesk") << c.source;
        EXPECT_EQ(d.location.line, c.line) << c.source;
        EXPECT_EQ(d.location.column, c.column) << c.source;
        EXPECT_TRUE(d.notes.empty()) << c.source;
    }
}

// A failure in an argument (a join) is no method's: the run's error names no call for it.
TEST(AllocationFailure, AFailedArgumentIsNotTheMethodCalls) {
    std::vector<Diagnostic> diagnostics = runOutOfMemory(
        "let s: string = \"ab\"\nlet found: bool = false\nwhile (true) {\n    s = s + s\n    found = s.contains(s + s)\n}\n");
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].code, "E9000");
    EXPECT_EQ(diagnostics[0].message, "Runtime error: std::bad_alloc");
    EXPECT_TRUE(diagnostics[0].location.file.str().empty());
}
