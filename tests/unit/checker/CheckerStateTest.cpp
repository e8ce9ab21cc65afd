/*
 * Tests the type checker's own state without parsing source text: scopes and lookup, the built-ins
 * of a fresh checker, the folder derived from the source path, and the resolution of type
 * annotations. The checker tests build a DiagnosticEngine with a TypeChecker on top, call the
 * checker directly, then inspect its public members and the diagnostics the engine recorded. Types
 * are mostly compared by their printed form, which shows the structure that resolution produced.
 */
#include <gtest/gtest.h>

#include "checker/ClassType.h"
#include "checker/TypeChecker.h"

namespace vesk {
namespace {

TEST(Scope, DefineRefusesSecondNameInSameScopeOnly) {
    auto global = std::make_shared<Scope>();
    SourceLocation first(FilePath("a.vesk"), 3, 1, 0, 0);
    EXPECT_TRUE(global->define(Symbol(SymbolKind::Variable, "x", Type::Int(), first)));
    // The refused symbol differs in kind, type and location, so the three checks below show that
    // the first definition was left whole and not partly overwritten.
    EXPECT_FALSE(global->define(Symbol(SymbolKind::Function, "x", Type::String(), {})));
    EXPECT_EQ(global->lookup("x")->kind, SymbolKind::Variable);
    EXPECT_EQ(global->lookup("x")->type->kind, TypeKind::Int);
    EXPECT_EQ(global->lookup("x")->location.line, 3u);

    auto child = std::make_shared<Scope>(global);
    // Shadowing is allowed: lookup begins in the scope it is called on and moves outward, so child
    // sees the string while global keeps its int.
    EXPECT_TRUE(child->define(Symbol(SymbolKind::Variable, "x", Type::String(), {})));
    EXPECT_EQ(child->lookup("x")->type->kind, TypeKind::String);
    EXPECT_EQ(global->lookup("x")->type->kind, TypeKind::Int);

    // Both deep and its parent are empty, so lookup has to climb two levels to reach child's x. It
    // stops there and does not go on to the int in global.
    auto deep = std::make_shared<Scope>(std::make_shared<Scope>(child));
    EXPECT_EQ(deep->lookup("x")->type->kind, TypeKind::String);
    EXPECT_EQ(deep->lookup("nothing"), nullptr);
}

TEST(Scope, LongParentChainIsReleasedWithoutDeepRecursion) {
    auto scope = std::make_shared<Scope>();
    // Moving the pointer in leaves each scope owned by its child alone, so the single reset below
    // releases the entire chain.
    for (int i = 0; i < 100000; ++i) scope = std::make_shared<Scope>(std::move(scope));
    scope.reset(); // would overflow the stack if each level released the next recursively
}

TEST(TypeChecker, FreshCheckerHasTheBuiltins) {
    DiagnosticEngine engine;
    TypeChecker checker(engine);
    auto global = checker.getGlobalScope();
    ASSERT_TRUE(global);
    EXPECT_EQ(global->parent, nullptr);
    // Adding or removing a built-in changes these totals, so they have to be updated together with
    // the checker.
    EXPECT_EQ(global->symbols.size(), 18u);
    EXPECT_EQ(checker.namedTypes.size(), 11u);

    Symbol* print = global->lookup("print");
    ASSERT_TRUE(print);
    EXPECT_EQ(print->kind, SymbolKind::Function);
    EXPECT_EQ(print->type->toString(), "function(...any): void");
    EXPECT_EQ(print->location.line, 1u);
    EXPECT_TRUE(print->location.file.empty());

    EXPECT_EQ(global->lookup("Error")->kind, SymbolKind::Class);
    EXPECT_EQ(global->lookup("List")->type->toString(), "function(): any[]");
    EXPECT_EQ(global->lookup("math")->kind, SymbolKind::Module);
    EXPECT_EQ(global->lookup("sleep")->type->toString(), "function(int?): Future");
    EXPECT_TRUE(checker.loadedModuleNames.count("math"));
    // The module is a symbol in the global scope but not a named type, which agrees with the table
    // further down, where the annotation "math" fails.
    EXPECT_FALSE(checker.namedTypes.count("math"));

    auto future = std::static_pointer_cast<ClassType>(checker.namedTypes.at("Future"));
    EXPECT_EQ(future->fields.at("error")->toString(), "Error");
    EXPECT_EQ(future->methods.at("then")->toString(), "function(any): Future");
    auto math = std::static_pointer_cast<ClassType>(global->lookup("math")->type);
    EXPECT_EQ(math->methods.size(), 13u);
    EXPECT_EQ(math->methods.at("pow")->toString(), "function(float, float): float");
    EXPECT_TRUE(engine.diagnostics.empty());
}

TEST(TypeChecker, SourcePathSetsTheModuleFolder) {
    DiagnosticEngine engine;
    TypeChecker checker(engine);
    checker.setSourcePath("examples/demo/app.vesk");
    EXPECT_EQ(checker.sourceDir, "examples/demo");
    // An empty path clears sourcePath but leaves sourceDir as it was. A bare file name, as in the
    // next call, does clear the folder.
    checker.setSourcePath("");
    EXPECT_EQ(checker.sourcePath, "");
    EXPECT_EQ(checker.sourceDir, "examples/demo");
    checker.setSourcePath("app.vesk");
    EXPECT_EQ(checker.sourceDir, "");
    // For a file directly under the root the folder is the slash itself. Cutting the path off
    // before its last slash would give an empty string, the same as for a bare file name.
    checker.setSourcePath("/main.vesk");
    EXPECT_EQ(checker.sourceDir, "/");
    checker.setSourcePath("dir/");
    EXPECT_EQ(checker.sourceDir, "dir");
}

TEST(TypeChecker, ScopesNestAndGlobalScopeCannotBeLeft) {
    DiagnosticEngine engine;
    TypeChecker checker(engine);
    auto global = checker.currentScope;
    // Leaving the global scope does nothing, so one exitScope too many cannot leave the checker
    // without a current scope.
    checker.exitScope();
    EXPECT_EQ(checker.currentScope, global);
    checker.enterScope();
    checker.enterScope();
    // With two inner scopes open, getGlobalScope still returns the outermost one and not the
    // current one.
    EXPECT_EQ(checker.getGlobalScope(), global);
    checker.exitScope();
    checker.exitScope();
    EXPECT_EQ(checker.currentScope, global);
}

TEST(TypeChecker, GlobalScopeOutlivesTheChecker) {
    std::shared_ptr<Scope> kept;
    {
        // Both objects are destroyed at the closing brace, the checker first. From there on the
        // scope, its symbols and their types have to live through kept alone.
        DiagnosticEngine engine;
        TypeChecker checker(engine);
        checker.currentScope->define(Symbol(SymbolKind::Function, "f", Type::makeFunction(Type::Int(), {}), {}));
        kept = checker.getGlobalScope();
    }
    ASSERT_TRUE(kept->lookup("f"));
    EXPECT_EQ(kept->lookup("f")->type->toString(), "function(): int");
    // Class member tables stay readable while the scope is held (completion lists them).
    auto error = std::static_pointer_cast<ClassType>(kept->lookup("Error")->type);
    EXPECT_EQ(error->fields.size(), 3u);
    EXPECT_EQ(error->methods.size(), 4u);
}

struct ResolveCase {
    const char* text;
    const char* printed; // "<type-error>" for a failed name
    int errors;          // E0014 recorded
};

TEST(TypeResolution, Annotations) {
    // Errors are counted per failed name. "Map<string, int>" gives two: the text between the
    // brackets fails as one name, then the annotation as a whole. "List<int, string>" gives one,
    // because the list is still built around its failed element. Parts of a tuple are trimmed and
    // empty parts dropped, so "(int,, string)" has two elements, while a plain name is matched
    // exactly and " int" fails.
    const std::vector<ResolveCase> cases = {
        {"", "void", 0},
        {"void", "void", 0},
        {"bool", "Boolean", 0},
        {"Boolean", "Boolean", 0},
        {"int[]", "int[]", 0},
        {"int[][]", "int[][]", 0},
        {"[]", "<type-error>", 1},
        {"(int, string)", "(int, string)", 0},
        {"(int, (string, float))", "(int, (string, float))", 0},
        {"(List<int>, List<string>)", "(int[], string[])", 0},
        {"(int,, string)", "(int, string)", 0},
        {"()", "()", 0},
        {"( )", "()", 0},
        {"(int)", "(int)", 0},
        {"(int)[]", "(int)[]", 0},
        {"List<int>", "int[]", 0},
        {"List<List<int>>", "int[][]", 0},
        {"List<int>[]", "int[][]", 0},
        {"List", "any[]", 0},
        {"Future<int>", "Future", 0},
        {"Future<Foo>", "Future", 1},
        {"Channel<int>", "Channel", 0},
        {"Foo<int>", "<type-error>", 1},
        {"Map<string, int>", "<type-error>", 2},
        {"List<int, string>", "<type-error>[]", 1},
        {"List<int", "<type-error>", 1},
        {"(Foo, Bar)", "(<type-error>, <type-error>)", 2},
        {"null", "<type-error>", 1},
        {"unknown", "<type-error>", 1},
        {" int", "<type-error>", 1},
        {"math", "<type-error>", 1},
        {"print", "<type-error>", 1},
    };
    for (const auto& c : cases) {
        // A new engine and checker for each row keep the errors of one row out of the count of the
        // next.
        DiagnosticEngine engine;
        TypeChecker checker(engine);
        SourceLocation at(FilePath("t.vesk"), 7, 3, 0, 0);
        EXPECT_EQ(checker.resolveType(c.text, at)->toString(), c.printed) << "'" << c.text << "'";
        EXPECT_EQ(static_cast<int>(engine.diagnostics.size()), c.errors) << "'" << c.text << "'";
        for (const auto& d : engine.diagnostics) {
            EXPECT_EQ(d.code, "E0014");
            EXPECT_EQ(d.location.line, 7u);
        }
    }
}

TEST(TypeResolution, MessagesQuoteTheFailedText) {
    DiagnosticEngine engine;
    TypeChecker checker(engine);
    checker.resolveType("Map<string, int>", {});
    ASSERT_EQ(engine.diagnostics.size(), 2u);
    EXPECT_EQ(engine.diagnostics[0].message, "unknown type name 'string, int'");
    EXPECT_EQ(engine.diagnostics[1].message, "unknown type name 'Map<string, int>'");
}

TEST(TypeResolution, ClassSymbolsNameTypesButOtherSymbolsDoNot) {
    DiagnosticEngine engine;
    TypeChecker checker(engine);
    checker.enterScope();
    // Both symbols sit in the scope entered above. A name is accepted as a type by its symbol's
    // kind, so v fails even though the symbol has a type.
    checker.currentScope->define(Symbol(SymbolKind::Class, "Local", checker.makeClassType("Local"), {}));
    checker.currentScope->define(Symbol(SymbolKind::Variable, "v", Type::Int(), {}));
    EXPECT_EQ(checker.resolveType("Local[]", {})->toString(), "Local[]");
    EXPECT_EQ(checker.resolveType("v", {})->kind, TypeKind::Error);
}

TEST(TypeResolution, ManyArraySuffixesDoNotRecurse) {
    DiagnosticEngine engine;
    TypeChecker checker(engine);
    std::string text = "int";
    // A resolver that called itself once for each pair of brackets could exhaust the native stack
    // here. The finished type is just as deep, so releasing it at the end of the test puts the
    // same demand on its destructor.
    for (int i = 0; i < 100000; ++i) text += "[]";
    auto type = checker.resolveType(text, {});
    EXPECT_EQ(type->kind, TypeKind::Array);
    EXPECT_TRUE(engine.diagnostics.empty());
}

} // namespace
} // namespace vesk
