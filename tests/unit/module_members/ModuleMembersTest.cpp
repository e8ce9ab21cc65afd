// The checker refuses a member that a built-in module does not declare, so every member the
// running module object offers must be declared.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "checker/ClassType.h"
#include "checker/TypeChecker.h"
#include "frontend/DiagnosticEngine.h"
#include "frontend/ParseSource.h"
#include "frontend/modules/BuiltinModules.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/objects/ClassInstanceObject.h"

namespace vesk {
namespace {

// Makes the module's object in an interpreter of its own and collects the field names found on the
// global that carries the module's name. The interpreter is local, so one module's globals cannot
// show up in another's result.
std::set<std::string> runtimeMembers(const BuiltinModule& module) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    // A preloaded module is not built again: its object is expected in the global scope as soon as
    // the interpreter exists.
    if (!module.preloaded) module.build(interpreter);
    std::set<std::string> names;
    Value object = interpreter.globalScope()->get(Name(std::string(module.name)));
    // A global of some other kind gives an empty set, which leaves the caller no names to look up.
    if (auto* instance = object.as<ClassInstanceObject>())
        for (const auto& field : instance->fields) names.insert(field.first.str());
    return names;
}

TEST(ModuleMembers, EveryMemberOfAModuleObjectIsDeclared) {
    size_t checked = 0;
    for (const BuiltinModule& module : builtinModules()) {
        // A comparison needs both sides, so a module without a build or a declare function is
        // passed over.
        if (!module.build || !module.declare) continue;
        DiagnosticEngine engine;
        TypeChecker checker(engine);
        checker.loadModule(std::string(module.name), SourceLocation());
        Symbol* symbol = checker.getGlobalScope()->lookup(std::string(module.name));
        if (!symbol || symbol->kind != SymbolKind::Module) continue; // its members are not refused
        // The cast is unchecked. It relies on the kind test above, which lets only module symbols
        // through, and their type is taken to be a ClassType.
        const auto& declared = static_cast<const ClassType&>(*symbol->type);
        for (const std::string& name : runtimeMembers(module))
            EXPECT_TRUE(declared.fields.count(name) || declared.methods.count(name)) << module.name << "." << name;
        ++checked;
    }
    // Modules skipped by either continue are not counted, so this floor keeps the test from
    // passing with hardly anything compared.
    EXPECT_GE(checked, 15u);
}

// How a program comes by an object of each built-in class whose unknown members the checker
// refuses: the global it is bound to, by a statement of its own.
struct Recipe {
    // Must equal the checker's name for the class, since it is the key looked up among the strict
    // types.
    const char* className;
    const char* global;
    // Empty where the global needs no statement of its own, as for thread; nothing is then added
    // to the program.
    std::string statement;
};

// Row order matters, because the statements run from top to bottom in one program. The CSVWriter
// row creates and closes the file that the CSVReader row opens, and the TCPConnection row connects
// to the listener of the row before it. That listener asks for port 0, which lets the system
// choose a free port, so the connection has to ask listener.port() for the number.
std::vector<Recipe> recipes(const std::string& csvPath) {
    return {
        {"thread_module", "thread", ""},
        {"Channel", "channel", "let channel: any = Channel()"},
        {"DateTime", "date", "let date: any = datetime.now()"},
        {"TimeSpan", "span", "let span: any = datetime.duration(1, 2, 3, 4)"},
        {"Regex", "pattern", "let pattern: any = regex.compile(\"a\")"},
        {"RegexMatch", "found", "let found: any = regex.compile(\"a\").match(\"a\")"},
        {"URL", "address", "let address: any = url.parse(\"http://h/p?q=1\")"},
        {"URLSearchParams", "params", "let params: any = url.searchParams(\"a=1\")"},
        {"Database", "db", "let db: any = database.open()"},
        {"DataFrame", "frame", "let frame: any = dataframe.empty()"},
        {"Tensor", "grid", "let grid: any = tensor.zeros([2])"},
        {"Vector", "arrow", "let arrow: any = vector.zeros(2)"},
        {"Matrix", "square", "let square: any = algebra.zeros(2, 2)"},
        {"CSVWriter", "writer", "let writer: any = csv.writer(\"" + csvPath + "\")\nwriter.close()"},
        {"CSVReader", "reader", "let reader: any = csv.reader(\"" + csvPath + "\")"},
        {"Socket", "socket", "let socket: any = net.socket()"},
        {"UDPSocket", "udp", "let udp: any = net.udp()"},
        {"TCPServer", "listener", "let listener: any = net.tcpListen(\"127.0.0.1\", 0)"},
        {"TCPConnection", "connection", "let connection: any = net.tcpConnect(\"127.0.0.1\", listener.port())"},
        {"HttpClient", "client", "let client: any = http.client()"},
        {"HttpServer", "server", "let server: any = http.server()"},
        {"HttpHeaders", "headers", "let headers: any = http.headers()"},
        {"HttpCookies", "cookies", "let cookies: any = http.cookies()"},
        {"Future", "future", "let future: any = sleep(0)"},
        {"CancellationToken", "token", "let token: any = CancellationToken()"},
    };
}

// Every built-in class whose unknown members are refused: each has a recipe, and each member
// of the object the run makes is declared, so no working member is refused.
TEST(ModuleMembers, EveryMemberOfAStrictBuiltinClassIsDeclared) {
    // The checker reports to an engine of its own, so nothing it records can trip the hasErrors
    // assertions made on runEngine below.
    DiagnosticEngine checkEngine;
    TypeChecker checker(checkEngine);
    std::map<std::string, const ClassType*> strict;
    // The scope holds its class types only weakly and strict stores plain pointers, so these
    // shared pointers keep the types alive until the last lookup.
    std::vector<std::shared_ptr<ClassType>> held;
    auto collect = [&] {
        for (const auto& weak : checker.getGlobalScope()->classTypes)
            if (auto type = weak.lock(); type && type->membersKnown && !type->declaredByProgram) {
                // On the second pass emplace leaves a name that is already there alone, and held
                // merely gains another reference to the same type.
                strict.emplace(type->name, type.get());
                held.push_back(type);
            }
    };
    // This first pass sees the classes the checker registers by itself, before any module is
    // loaded. The pass after the loop adds those that came with the modules.
    collect();
    std::string program;
    for (const BuiltinModule& module : builtinModules()) {
        if (!module.build || !module.declare) continue;
        checker.loadModule(std::string(module.name), SourceLocation());
        // The use lines go in first, so that the recipe statements appended later can name modules
        // such as datetime and regex. Preloaded modules need no such line.
        if (!module.preloaded) program += "use " + std::string(module.name) + "\n";
    }
    collect();

    std::string csvPath = (std::filesystem::path(::testing::TempDir()) / "members.csv").string();
    std::vector<Recipe> table = recipes(csvPath);
    for (const Recipe& recipe : table)
        if (!recipe.statement.empty()) program += recipe.statement + "\n";
    DiagnosticEngine runEngine;
    auto parsed = parseSource(program, FilePath("members.vesk"), runEngine);
    // Fatal, because parsed is dereferenced next and a program with parse errors would not bind
    // the globals the table expects.
    ASSERT_TRUE(parsed && !runEngine.hasErrors);
    Interpreter interpreter(runEngine);
    interpreter.interpret(*parsed);
    // All recipes share one run, so an error in any statement ends the test here rather than as a
    // confusing missing global further down.
    ASSERT_FALSE(runEngine.hasErrors);

    std::set<std::string> covered;
    for (const Recipe& recipe : table) {
        covered.insert(recipe.className);
        auto declared = strict.find(recipe.className);
        // A recipe for a class that is not in strict stops the test, since declared is
        // dereferenced in the loop below. This also catches a class that was renamed or no longer
        // refuses unknown members.
        ASSERT_NE(declared, strict.end()) << recipe.className << " is not refusing unknown members";
        Value object = interpreter.globalScope()->get(Name(recipe.global));
        auto* instance = object.as<ClassInstanceObject>();
        ASSERT_NE(instance, nullptr) << recipe.global;
        for (const auto& field : instance->fields) {
            std::string name = field.first.str();
            if (name == "__holder") continue; // the native object behind it, for the natives only
            EXPECT_TRUE(declared->second->fields.count(name) || declared->second->methods.count(name))
                << recipe.className << "." << name;
        }
    }
    // The loop above goes from recipes to strict classes, and this one goes the other way. A new
    // strict class without a recipe fails here instead of staying untested.
    for (const auto& [name, type] : strict)
        EXPECT_TRUE(covered.count(name)) << name << " refuses unknown members but has no recipe";
}

} // namespace
} // namespace vesk
