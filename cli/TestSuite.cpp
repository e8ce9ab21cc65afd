#include "cli/TestSuite.h"

#include "checker/TypeChecker.h"
#include "cli/CLI.h"
#include "frontend/DiagnosticEngine.h"
#include "frontend/ParseSource.h"
#include "frontend/ast/Program.h"
#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/interpreter/VeskException.h"
#include "runtime/objects/ClassInstanceObject.h"

#include <chrono>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace vesk {

namespace {

using Clock = std::chrono::system_clock;

std::string milliseconds(Clock::duration elapsed)
{
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << static_cast<double>(nanoseconds) / 1000000.0;
    return text.str();
}

void printResult(bool passed, const std::string& name, Clock::duration elapsed, const std::string& message)
{
    std::fflush(stdout);
    std::cout << (passed ? "[PASS] " : "[FAIL] ") << name << " (" << milliseconds(elapsed) << "ms)";
    if (!passed && !message.empty())
        std::cout << " - " << message;
    std::cout << std::endl;
}

// The errors recorded since `first`, in the printed format, each followed by an empty line.
std::string diagnosticsSince(const DiagnosticEngine& engine, size_t first)
{
    std::string text;
    for (size_t i = first; i < engine.diagnostics.size(); ++i)
        text += engine.formatDiagnostic(engine.diagnostics[i]) + "\n";
    return text;
}


// What a test's failure line says about a value thrown by the script: an error object by its
// name and message, anything else by its printed form.
std::string thrownText(const Value& value)
{
    if (auto* instance = value.as<ClassInstanceObject>()) {
        Value message = instance->getField(Name("message"));
        Value name = instance->getField(Name("name"));
        if (message.isString()) {
            std::string kind = name.isString() ? name.toString() : std::string(instance->className.str());
            return kind + ": " + message.toString();
        }
    }
    return value.toString();
}

// Runs body, turning every exception that escapes it into its message.
template <typename Body>
std::optional<std::string> guarded(Interpreter& interpreter, Body body)
{
    const Interpreter::StepMark mark = interpreter.markStep();
    std::optional<std::string> failure;
    try {
        body();
    } catch (const VeskException& exception) {
        failure = thrownText(exception.value);
    } catch (const std::exception& exception) {
        failure = exception.what();
    } catch (...) {
        failure = "Unknown error";
    }
    // Unwinding skipped the interpreter's own clean-up: back to the global scope.
    if (failure)
        interpreter.unwindToStep(mark);
    // A return, break or continue at the top level ends this step only, not the later tests.
    interpreter.clearControlSignal();
    return failure;
}

} // namespace

std::optional<TestSuite> TestSuite::load(const std::string& path)
{
    TestSuite suite;
    suite.path_ = path;
    std::optional<std::string> text = CLI::tryReadFile(path);
    if (!text) {
        suite.loadFailure_ = "could not be read";
        return suite;
    }
    if (text->empty())
        return std::nullopt;
    suite.source_ = std::move(*text);

    DiagnosticEngine engine;
    std::shared_ptr<Program> program = parseSource(suite.source_, FilePath(path), engine);
    if (!program) {
        suite.loadFailure_ = "could not be parsed";
        std::ostringstream printed;
        engine.printAll(printed);
        suite.loadDiagnostics_ = printed.str();
        return suite;
    }
    for (const auto& statement : program->statements) {
        if (!statement || statement->nodeKind != NodeKind::FunctionDeclStmt)
            continue;
        auto function = std::static_pointer_cast<FunctionDeclStmt>(statement);
        if (function->isTest)
            suite.tests_.push_back(std::move(function));
    }
    suite.program_ = std::move(program);
    return suite;
}

std::string TestSuite::testName(size_t index) const
{
    return tests_.empty() ? path_ : path_ + "::" + tests_[index]->name;
}

void TestSuite::notRun(Tally& tally, size_t firstTest, const std::string& reason) const
{
    for (size_t i = firstTest; i < testCount(); ++i) {
        printResult(false, testName(i), Clock::duration::zero(), reason);
        ++tally.failed;
    }
}

std::string TestSuite::endedByExit(Tally& tally, int code)
{
    const InProgress& now = tally.current;
    const std::string exit = "process.exit(" + std::to_string(code) + ")";
    const std::string reason = "not run: " + exit + " ended the test run";
    if (!now.suite)
        return reason;
    size_t firstNotRun = now.test;
    if (!now.setup) {
        const bool erred = now.engine && now.engine->errorCount() != now.errorsBefore;
        const bool passed = code == 0 && !erred;
        printResult(passed, now.suite->testName(now.test), Clock::now() - now.start, passed ? "" : "ended by " + exit);
        if (erred)
            std::cout << diagnosticsSince(*now.engine, now.firstError) << std::flush;
        ++(passed ? tally.passed : tally.failed);
        ++firstNotRun;
    }
    now.suite->notRun(tally, firstNotRun, reason);
    return reason;
}

void TestSuite::run(Tally& tally) const
{
    if (!loadFailure_.empty()) {
        printResult(false, path_, Clock::duration::zero(), "file " + loadFailure_);
        std::cout << loadDiagnostics_ << std::flush;
        ++tally.failed;
    } else if (tests_.empty()) {
        runProgram(tally);
    } else {
        runTests(tally);
    }
}

// A file without test functions is one test: it passes when it runs as `vesk run` would.
void TestSuite::runProgram(Tally& tally) const
{
    const auto start = Clock::now();
    tally.current = {this, 0, false, start, nullptr, 0, 0};
    const int status = CLI::runCommand(path_, {});
    const auto elapsed = Clock::now() - start;
    printResult(status == 0, path_, elapsed, "");
    ++(status == 0 ? tally.passed : tally.failed);
}

void TestSuite::runTests(Tally& tally) const
{
    DiagnosticEngine engine;
    engine.sources[path_] = source_;
    TypeChecker checker(engine);
    checker.setSourcePath(path_);
    checker.check(*program_);

    // A file that does not check, or whose setup fails, runs none of its tests: each fails
    // with the reason, and the errors are printed once, under the first.
    std::optional<std::string> notRun;
    std::string errors;
    std::unique_ptr<Interpreter> interpreter;
    if (engine.hasErrors) {
        notRun = "not run: the file has type errors";
        errors = diagnosticsSince(engine, 0);
    } else {
        interpreter = std::make_unique<Interpreter>(engine);
        interpreter->setSourcePath(path_);
        tally.current = {this, 0, true, Clock::now(), &engine, engine.errorCount(), engine.diagnostics.size()};
        std::optional<std::string> failure = guarded(*interpreter, [&] {
            for (const auto& statement : program_->statements) {
                auto function = std::dynamic_pointer_cast<FunctionDeclStmt>(statement);
                if (!function || !function->isTest) {
                    interpreter->execute(statement);
                    interpreter->raisePendingThrow();
                }
            }
        });
        if (failure || engine.hasErrors) {
            notRun = "setup failed: " + (failure ? *failure : std::string("errors were recorded"));
            errors = diagnosticsSince(engine, 0);
        }
    }
    if (notRun) {
        for (const auto& test : tests_) {
            printResult(false, path_ + "::" + test->name, Clock::duration::zero(), *notRun);
            std::cout << errors << std::flush;
            errors.clear();
            ++tally.failed;
        }
        return;
    }

    for (size_t index = 0; index < tests_.size(); ++index) {
        const auto& test = tests_[index];
        // Errors past the engine's per-file limit are counted but not kept, so a test is
        // judged by the count and shows what was kept of its errors.
        const uint64_t errorsBefore = engine.errorCount();
        const size_t firstError = engine.diagnostics.size();
        const auto start = Clock::now();
        tally.current = {this, index, false, start, &engine, errorsBefore, firstError};
        std::optional<std::string> failure = guarded(*interpreter, [&] {
            if (!test->body)
                return;
            interpreter->runStatements(test->body->statements);
            interpreter->raisePendingThrow();
        });
        const auto elapsed = Clock::now() - start;
        // A test is judged by what happened while it ran, not by the errors of earlier tests.
        const bool passed = !failure && engine.errorCount() == errorsBefore;
        printResult(passed, path_ + "::" + test->name, elapsed, failure.value_or(""));
        if (!passed)
            std::cout << diagnosticsSince(engine, firstError) << std::flush;
        ++(passed ? tally.passed : tally.failed);
    }
}

} // namespace vesk
