// The checker's declarations of the system, time, thread, gc and veui modules, member by member.
#include <gtest/gtest.h>

#include <map>

#include "checker/ClassType.h"
#include "checker/FunctionType.h"
#include "checker/TypeChecker.h"

namespace vesk {
namespace {

using Members = std::map<std::string, std::string>;

// Flattens a class type into a map from method name to printed signature, so one comparison
// catches a missing, an extra and a changed method. Fields are left out and have to be checked on
// their own. A null type, or one that is not a ClassType, gives an empty map, which then fails
// against the expected members.
Members methodsOf(const std::shared_ptr<Type>& type) {
    Members members;
    auto cls = std::dynamic_pointer_cast<ClassType>(type);
    if (!cls) return members;
    for (const auto& [name, signature] : cls->methods) members[name] = signature->toString();
    return members;
}

// Gives each test a new engine and checker, so a module loaded in one test cannot make a name
// visible in another.
class Declarations : public ::testing::Test {
protected:
    Symbol* load(const char* module, const char* symbol) {
        checker.loadModule(module, SourceLocation(FilePath("main.vesk"), 4, 1, 0, 0));
        EXPECT_FALSE(engine.hasErrors);
        return checker.getGlobalScope()->lookup(symbol);
    }
    // Must stay above checker: members are built in the order they are declared, and the checker
    // is constructed from this engine.
    DiagnosticEngine engine;
    TypeChecker checker{engine};
};

// A single load declares two globals of different kinds: a variable that holds the module's
// functions, and a class that is also entered as a named type.
TEST_F(Declarations, ThreadIsAVariableAndChannelAClass) {
    Symbol* thread = load("thread", "thread");
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->kind, SymbolKind::Variable);
    EXPECT_EQ(thread->type->toString(), "thread_module");
    // The symbol takes the location that was given to loadModule, so it points at the import in
    // the user's program.
    EXPECT_EQ(thread->location.line, 4u);
    EXPECT_EQ(methodsOf(thread->type), (Members{{"spawn", "function(any): void"}}));
    // The class type behind the variable stays out of the named types, in contrast to Channel
    // below.
    EXPECT_FALSE(checker.namedTypes.count("thread_module"));

    Symbol* channel = checker.getGlobalScope()->lookup("Channel");
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->kind, SymbolKind::Class);
    // Compares pointers: the named type and the symbol's type must be one object, not two that
    // merely print alike.
    EXPECT_EQ(checker.namedTypes.at("Channel"), channel->type);
    EXPECT_EQ(methodsOf(channel->type), (Members{{"send", "function(any): void"},
                                                 {"receive", "function(): any"},
                                                 {"receiveTimeout", "function(int): any"}}));
}

// The symbol is of kind Module here, whereas thread is a Variable, so the two kinds cannot be
// swapped unnoticed.
TEST_F(Declarations, GcModule) {
    Symbol* gc = load("gc", "gc");
    ASSERT_TRUE(gc);
    EXPECT_EQ(gc->kind, SymbolKind::Module);
    EXPECT_EQ(methodsOf(gc->type), (Members{{"collect", "function(): int"},
                                            {"allocatedBytes", "function(): int"},
                                            {"objectCount", "function(): int"}}));
}

// Three modules go into the same checker one after another, and load checks for errors after each.
// The eight filesystem methods form four pairs with equal signatures, such as read and readFile,
// so a change to one signature usually concerns its partner too.
TEST_F(Declarations, FileSystemOsAndProcess) {
    Symbol* fs = load("filesystem", "filesystem");
    ASSERT_TRUE(fs);
    EXPECT_EQ(methodsOf(fs->type), (Members{{"read", "function(string): string"},
                                            {"readFile", "function(string): string"},
                                            {"write", "function(string, string): Boolean"},
                                            {"writeFile", "function(string, string): Boolean"},
                                            {"exists", "function(string): Boolean"},
                                            {"fileExists", "function(string): Boolean"},
                                            {"remove", "function(string): Boolean"},
                                            {"deleteFile", "function(string): Boolean"}}));
    Symbol* os = load("os", "os");
    ASSERT_TRUE(os);
    EXPECT_EQ(methodsOf(os->type), (Members{{"name", "function(): string"},
                                            {"architecture", "function(): string"},
                                            {"hostname", "function(): string"},
                                            {"currentDirectory", "function(): string"},
                                            {"homeDirectory", "function(): string"},
                                            {"getEnv", "function(string): string"},
                                            {"setEnv", "function(string, string): void"}}));
    Symbol* process = load("process", "process");
    ASSERT_TRUE(process);
    EXPECT_EQ(process->kind, SymbolKind::Module);
    // The mark in int? makes the argument of exit optional, so it takes none or one. The other
    // signatures here have a fixed number of arguments.
    EXPECT_EQ(methodsOf(process->type), (Members{{"execute", "function(string): int"},
                                                 {"spawn", "function(string): int"},
                                                 {"exit", "function(int?): void"},
                                                 {"pid", "function(): int"},
                                                 {"arguments", "function(): string[]"}}));
    // Runs after all three loads, so none of them may have entered its module name as a type.
    for (const char* name : {"filesystem", "os", "process"}) EXPECT_FALSE(checker.namedTypes.count(name));
}

TEST_F(Declarations, TimeModule) {
    Symbol* time = load("time", "time");
    ASSERT_TRUE(time);
    // Sixteen members are spelled out here; the loop below adds the eight that share one
    // signature.
    Members want{{"now", "function(): int"},         {"nowSeconds", "function(): int"},
                 {"nowMicro", "function(): int"},    {"nowNano", "function(): int"},
                 {"ticks", "function(): int"},       {"elapsed", "function(int?): int"},
                 {"format", "function(int?, string?): string"}, {"iso", "function(): string"},
                 {"localString", "function(): string"},
                 {"date", "function(int?, int?, int?, int?, int?, int?): int"},
                 {"isLeapYear", "function(int): Boolean"}, {"daysInMonth", "function(int, int): int"},
                 {"timeZoneOffset", "function(): int"},    {"sleep", "function(int): void"},
                 {"sleepSeconds", "function(float): void"}, {"measure", "function(any): int"}};
    for (const char* field : {"year", "month", "day", "hour", "minute", "second", "dayOfWeek", "dayOfYear"})
        want[field] = "function(int?): int";
    EXPECT_EQ(methodsOf(time->type), want);
    // Counts the expected map itself, 16 + 8 = 24. A name listed twice would collapse into one
    // key, and this line would show it.
    EXPECT_EQ(want.size(), 24u);
}

// Loading datetime declares the module and the classes DateTime and TimeSpan, which appear in one
// another's signatures. The printed text is compared first, then the identity of a result type,
// which text cannot show.
TEST_F(Declarations, DateTimeClassesShareTheirTypes) {
    Symbol* module = load("datetime", "datetime");
    ASSERT_TRUE(module);
    // at throws when the name is absent, which fails the test at once, so these lookups need no
    // assertion of their own.
    auto date = checker.namedTypes.at("DateTime");
    auto span = checker.namedTypes.at("TimeSpan");
    EXPECT_EQ(checker.getGlobalScope()->lookup("DateTime")->kind, SymbolKind::Class);
    EXPECT_EQ(checker.getGlobalScope()->lookup("TimeSpan")->type, span);
    // In "of" three ints are required and four are optional, so it takes 3 to 7 arguments;
    // duration takes 0 to 4.
    Members moduleWant{{"now", "function(): DateTime"},
                       {"utcNow", "function(): DateTime"},
                       {"today", "function(): DateTime"},
                       {"of", "function(int, int, int, int?, int?, int?, int?): DateTime"},
                       {"fromTimestamp", "function(int): DateTime"},
                       {"fromTimestampMs", "function(int): DateTime"},
                       {"parse", "function(string, string?): DateTime"},
                       {"isLeapYear", "function(int): Boolean"},
                       {"daysInMonth", "function(int, int): int"},
                       {"duration", "function(int?, int?, int?, int?): TimeSpan"}};
    EXPECT_EQ(methodsOf(module->type), moduleWant);

    Members spanWant{{"toString", "function(): string"}};
    // The totals are float and the parts below are int, so totalHours and hours differ in type as
    // well as in name.
    for (const char* name : {"totalSeconds", "totalMinutes", "totalHours", "totalDays"}) spanWant[name] = "function(): float";
    for (const char* name : {"days", "hours", "minutes", "seconds", "milliseconds"}) spanWant[name] = "function(): int";
    EXPECT_EQ(methodsOf(span), spanWant);

    Members dateWant{{"toISOString", "function(): string"}, {"toString", "function(): string"},
                     {"format", "function(string?): string"}, {"addMonths", "function(int): DateTime"},
                     {"addYears", "function(int): DateTime"}, {"diff", "function(DateTime, string?): float"},
                     {"diffSpan", "function(DateTime): TimeSpan"}, {"startOfDay", "function(): DateTime"},
                     {"endOfDay", "function(): DateTime"}};
    for (const char* name : {"year", "month", "day", "hour", "minute", "second", "millisecond", "dayOfWeek",
                             "dayOfYear", "timestamp", "timestampMs"})
        dateWant[name] = "function(): int";
    // These four take a float, while addMonths and addYears above take an int, so they cannot be
    // folded into one loop.
    for (const char* name : {"addDays", "addHours", "addMinutes", "addSeconds"}) dateWant[name] = "function(float): DateTime";
    for (const char* name : {"isBefore", "isAfter", "isEqual"}) dateWant[name] = "function(DateTime): Boolean";
    EXPECT_EQ(methodsOf(date), dateWant);
    // Nine written out, eleven int getters, four float steps and three comparisons: 9 + 11 + 4 + 3
    // = 27.
    EXPECT_EQ(dateWant.size(), 27u);

    // Results are the declared classes themselves, so members of a result are found.
    auto addDays = std::static_pointer_cast<ClassType>(date)->methods.at("addDays");
    // A pointer comparison: a second class type named DateTime would print the same in the tables
    // above and fail only here.
    EXPECT_EQ(std::static_pointer_cast<FunctionType>(addDays)->returnType, date);
}

// Checks this module by totals and a few chosen signatures instead of full maps, so adding or
// removing a method on the module or one of its classes means changing the numbers below.
TEST_F(Declarations, VeUIModuleAndClasses) {
    Symbol* veui = load("veui", "veui");
    ASSERT_TRUE(veui);
    EXPECT_EQ(veui->kind, SymbolKind::Module);
    auto module = std::static_pointer_cast<ClassType>(veui->type);
    EXPECT_EQ(module->methods.size(), 10u);
    EXPECT_EQ(module->methods.at("window")->toString(), "function(string?, int?, int?): Window");
    EXPECT_EQ(module->methods.at("messageBox")->toString(), "function(string?, string?): MessageBoxResult");
    EXPECT_EQ(module->methods.at("runScript")->toString(), "function(string): void");
    // fileDialog is a field, so methodsOf on the module would not show it. Its type is reached
    // through that field alone: the next two lines require that FileDialog is neither a named type
    // nor a global symbol.
    EXPECT_EQ(methodsOf(module->fields.at("fileDialog")), (Members{{"open", "function(): string"}}));
    EXPECT_FALSE(checker.namedTypes.count("FileDialog"));
    EXPECT_FALSE(checker.getGlobalScope()->lookup("FileDialog"));
    size_t methods = 0;
    for (const char* name : {"Application", "Window", "Label", "Button", "TextBox", "VerticalLayout",
                             "HorizontalLayout", "GridLayout", "MessageBoxResult"}) {
        Symbol* cls = checker.getGlobalScope()->lookup(name);
        // Stops the test at the first class that is absent, since the following lines dereference
        // the symbol.
        ASSERT_TRUE(cls) << name;
        EXPECT_EQ(cls->kind, SymbolKind::Class);
        EXPECT_EQ(checker.namedTypes.at(name), cls->type);
        methods += std::static_pointer_cast<ClassType>(cls->type)->methods.size();
    }
    // The sum runs over all nine classes, so it does not tell which one changed; the two checks
    // below look at single classes.
    EXPECT_EQ(methods, 30u); // and one more on FileDialog: 31
    EXPECT_EQ(methodsOf(checker.namedTypes.at("GridLayout")), (Members{{"add", "function(any, int, int): void"}}));
    EXPECT_EQ(methodsOf(checker.namedTypes.at("TextBox")).at("onChange"), "function(any): void");
}

} // namespace
} // namespace vesk
