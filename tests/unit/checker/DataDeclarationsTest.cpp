// The checker's declarations of the database module: the statement methods take the values of
// their placeholders as an optional array beside the SQL text.
#include <gtest/gtest.h>

#include <map>

#include "checker/ClassType.h"
#include "checker/FunctionType.h"
#include "checker/TypeChecker.h"

namespace vesk {
namespace {

TEST(DataDeclarations, DatabaseStatementsTakeTheirPlaceholderValues) {
    DiagnosticEngine engine;
    TypeChecker checker{engine};
    checker.loadModule("database", SourceLocation(FilePath("main.vesk"), 2, 1, 0, 0));
    ASSERT_FALSE(engine.hasErrors);
    auto database = std::dynamic_pointer_cast<ClassType>(checker.namedTypes["Database"]);
    ASSERT_TRUE(database);
    std::map<std::string, std::string> statements;
    for (const char* name : {"execute", "query", "queryOne", "tables"})
        statements[name] = database->methods.at(name)->toString();
    EXPECT_EQ(statements, (std::map<std::string, std::string>{{"execute", "function(string, any[]?): int"},
                                                              {"query", "function(string, any[]?): any[]"},
                                                              {"queryOne", "function(string, any[]?): any"},
                                                              {"tables", "function(): string[]"}}));
    EXPECT_EQ(checker.namedTypes["DatabaseConnection"], checker.namedTypes["Database"]);
}

} // namespace
} // namespace vesk
