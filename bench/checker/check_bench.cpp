// Times the stages of `vesk check` separately on one file: lexing, parsing and checking,
// each the best of several runs, and prints how checking compares with lexing plus parsing.
// Usage: vesk_check_bench <file.vesk> [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "checker/TypeChecker.h"
#include "frontend/Lexer.h"
#include "frontend/Parser.h"
#include "stdlib/ModuleTable.h"

using namespace vesk;
using Clock = std::chrono::steady_clock;

namespace {

// The steady clock cannot be set back, so the difference is never negative. The double duration
// keeps fractions: 1,500 microseconds come out as 1.5.
double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    // Runs once and outside the timed loop, so its cost is in none of the three figures.
    vesk::installStandardLibrary();
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.vesk> [runs]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    // atoi gives 0 for text that is no number, and max lifts that to 1, so at least one run
    // replaces the 1e300 starting values.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 2;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    double lexBest = 1e300, parseBest = 1e300, checkBest = 1e300;
    for (int run = 0; run < runs; ++run) {
        // A new engine for each run keeps hasErrors from carrying over.
        DiagnosticEngine engine;
        auto start = Clock::now();
        std::vector<Token> tokens = Lexer(text, FilePath(path), engine).tokenize();
        lexBest = std::min(lexBest, millisecondsSince(start));

        start = Clock::now();
        // The parser takes the tokens by move, and the checker stores types in the tree, so each
        // run lexes and parses afresh.
        std::shared_ptr<Program> program = Parser(std::move(tokens), engine).parseProgram();
        parseBest = std::min(parseBest, millisecondsSince(start));
        // Lexer and parser report to the same engine, so this one test covers both stages.
        if (!program || engine.hasErrors) {
            std::fprintf(stderr, "%s does not parse cleanly\n", path.c_str());
            return 1;
        }

        // The inner block ends the checker's life before the clock is read, so its construction
        // and destruction count too.
        start = Clock::now();
        {
            TypeChecker checker(engine);
            checker.setSourcePath(path);
            checker.check(*program);
        }
        checkBest = std::min(checkBest, millisecondsSince(start));
        if (engine.hasErrors) {
            std::fprintf(stderr, "%s has type errors\n", path.c_str());
            return 1;
        }
    }
    std::printf("%-28s %10s\n", "stage (best of runs)", "ms");
    std::printf("%-28s %10.2f\n", "lex", lexBest);
    std::printf("%-28s %10.2f\n", "parse", parseBest);
    std::printf("%-28s %10.2f\n", "check", checkBest);
    std::printf("check / (lex + parse)        %10.2f\n", checkBest / (lexBest + parseBest));
    return 0;
}
