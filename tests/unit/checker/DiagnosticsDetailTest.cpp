/*
 * Checks what a full run over source text leaves behind: the notes on diagnostics, the symbols in
 * the global scope, the types written into tree nodes, and the record of loaded module files.
 * Tests call checkSource and then read the engine, the tree or the checker from the object it
 * returns. The module file tests first write real files to a temporary folder and pass a path
 * inside it, because imports are looked up from the folder of the importing file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CheckerTestSupport.h"

namespace vesk {
namespace {

using testing::checkSource;

// Reduces the notes to pairs of label and message, so that a test can compare the complete list,
// order included, in one expectation.
std::vector<std::pair<std::string, std::string>> notesOf(const Diagnostic& d) {
    std::vector<std::pair<std::string, std::string>> list;
    for (const auto& note : d.notes) list.emplace_back(note.label, note.message);
    return list;
}

using Notes = std::vector<std::pair<std::string, std::string>>;

TEST(CheckerDiagnostics, MismatchNotes) {
    auto checked = checkSource("let x: int = true\nlet f: float = 1.5\nf += 1\n");
    ASSERT_EQ(checked->engine.diagnostics.size(), 2u);
    EXPECT_EQ(notesOf(checked->engine.diagnostics[0]),
              (Notes{{"expected", "int"}, {"found", "Boolean"}, {"help", "assign a value of type 'int' to 'x'"}}));
    // A compound assignment follows the same rule as a plain one: an int is not widened to fit a
    // float target.
    EXPECT_EQ(checked->engine.diagnostics[1].message,
              "type mismatch: cannot assign value of type 'int' to target of type 'float'");
    // Unlike the declaration of x, this mismatch carries no help note.
    EXPECT_EQ(notesOf(checked->engine.diagnostics[1]), (Notes{{"expected", "float"}, {"found", "int"}}));
    EXPECT_EQ(checked->typeOf("x"), "int"); // defined with its declared type after the mismatch
}

TEST(CheckerDiagnostics, MissingModuleNote) {
    auto checked = checkSource("use nothing_here\nuse nothing_here\n");
    // Two use statements name the missing module, yet it is reported once.
    ASSERT_EQ(checked->engine.diagnostics.size(), 1u);
    const Diagnostic& d = checked->engine.diagnostics[0];
    EXPECT_EQ(d.code, "E0051");
    EXPECT_EQ(d.message, "module 'nothing_here' does not exist");
    EXPECT_EQ(notesOf(d), (Notes{{"help", "no built-in module or file 'nothing_here.vesk' found"}}));
}

TEST(CheckerDiagnostics, OtherErrorsHaveNoNotes) {
    // One mistake for each expected code, in source order: the unknown type Nope, the undefined
    // zz, the second b, a function that ends without returning its int, and a break outside a
    // loop.
    auto checked = checkSource("let a: Nope = 1\nlet b: int = zz\nlet b: int = 2\nfn f(): int {\n}\nbreak\n");
    ASSERT_EQ(checked->codes(), (std::vector<std::string>{"E0014", "E0017", "E0015", "E0025", "E0042"}));
    for (const auto& d : checked->engine.diagnostics) EXPECT_TRUE(d.notes.empty()) << d.code;
}

TEST(CheckerState, TopLevelDeclarationsLandInTheGlobalScope) {
    auto checked = checkSource("class P {\n}\nfn f(): P {\n    return new P()\n}\nlet v: int = 1\n");
    EXPECT_TRUE(checked->engine.diagnostics.empty());
    auto global = checked->checker->getGlobalScope();
    // The scopes opened for the class and the function body have been left again by the time check
    // returns.
    EXPECT_EQ(checked->checker->currentScope, global);
    EXPECT_EQ(global->lookup("P")->kind, SymbolKind::Class);
    EXPECT_EQ(global->lookup("f")->type->toString(), "function(): P");
    EXPECT_EQ(global->lookup("v")->kind, SymbolKind::Variable);
    // The function's type refers to class P, so printing it afterwards needs P's type to have
    // outlived the checker as well.
    checked->checker.reset();
    EXPECT_EQ(global->lookup("f")->type->toString(), "function(): P"); // kept after the checker is gone
}

TEST(CheckerState, TreeSlotsAreWritten) {
    auto checked = checkSource("class P {\n    let x: float = 1.0\n    fn m(k: int): int {\n        return k\n    }\n}\n"
                               "let g: any = fn(a: string): int { return 1 }\n");
    ASSERT_TRUE(checked->engine.diagnostics.empty());
    // Casting to a reference throws std::bad_cast if the node is of another kind, so a changed
    // tree fails the test here and is not read as the wrong type.
    auto& cls = dynamic_cast<ClassDeclStmt&>(*checked->program->statements[0]);
    EXPECT_EQ(cls.classType->toString(), "P");
    EXPECT_EQ(cls.fields[0]->declaredType->toString(), "float");
    EXPECT_EQ(cls.methods[0]->functionType->toString(), "function(int): int");
    EXPECT_EQ(cls.methods[0]->parameters[0].resolvedType->toString(), "int");
    auto& var = dynamic_cast<VarDeclStmt&>(*checked->program->statements[1]);
    auto& lambda = dynamic_cast<LambdaExpr&>(*var.initializer);
    EXPECT_EQ(lambda.functionType->toString(), "function(string): int");
    // Compares the pointers, not the printed text: both slots must share one type object.
    EXPECT_EQ(lambda.staticType, lambda.functionType);
    EXPECT_EQ(lambda.parameters[0].resolvedType->toString(), "string");
}

// Module files: the importer's folder comes back after each load, trees are kept, and a
// file reached under two names is read once.
class ModuleFiles : public ::testing::Test {
protected:
    std::filesystem::path root;
    void SetUp() override {
        char pattern[] = "/tmp/vesk-checker-modules-XXXXXX";
        // mkdtemp fills in the X characters in place, which is why pattern is a writable array.
        // canonical resolves symbolic links, so paths built from root can be compared as text with
        // those the checker stores.
        root = std::filesystem::canonical(mkdtemp(pattern));
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    void write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }
};

TEST_F(ModuleFiles, SiblingsResolveFromTheModuleFolder) {
    write("lib/a.vesk", "use b\nfn fromA(): int {\n    return fromB()\n}\n");
    write("lib/b.vesk", "fn fromB(): int {\n    return 2\n}\n");
    // Both spellings lead to lib/a.vesk. That file uses b, which exists in lib but not in app, so
    // it is found only if the module's own folder is current while the module loads. Main calls
    // fromB without importing b itself, so what a nested module declares is visible here too.
    write("app/main.vesk", "use \"../lib/a\", \"../lib/a.vesk\"\nlet n: int = fromA() + fromB()\n");
    std::ifstream in(root / "app/main.vesk");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto checked = checkSource(text, (root / "app/main.vesk").string());
    EXPECT_EQ(checked->errors(), std::vector<std::string>{});
    // The folder must be app again after the loads, or later imports in main would be looked up in
    // lib.
    EXPECT_EQ(checked->checker->sourceDir, (root / "app").string());
    // Three names were used, b and two spellings of a, but only two files were read. The second
    // spelling is still entered among the loaded names.
    EXPECT_EQ(checked->checker->modulePrograms.size(), 2u);
    EXPECT_EQ(checked->checker->loadedModulePaths.size(), 2u);
    EXPECT_TRUE(checked->checker->loadedModuleNames.count("../lib/a.vesk"));
}

TEST_F(ModuleFiles, ErrorsInAModuleShowItsLines) {
    write("lib/bad.vesk", "fn broken(): int {\n    return \"text\"\n}\n");
    auto checked = checkSource("use lib/bad\n", (root / "main.vesk").string());
    ASSERT_EQ(checked->engine.diagnostics.size(), 1u);
    const Diagnostic& d = checked->engine.diagnostics[0];
    EXPECT_EQ(d.location.file.str(), (root / "lib/bad.vesk").string());
    std::string printed = checked->engine.formatDiagnostic(d);
    // The caller passed in only the text of main.vesk, so the quoted line shows that the engine
    // can also print source lines of a file loaded as a module.
    EXPECT_NE(printed.find("return \"text\""), std::string::npos) << printed;
}

} // namespace
} // namespace vesk
