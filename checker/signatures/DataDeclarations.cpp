/*
 * Tells the type checker what the database, dataframe and csv modules contain: the members of
 * each, what they take and what they return. Each function works from the inside out: it makes the
 * class types, fills in their methods, enters them in checker.namedTypes and the current scope,
 * and last builds the module object whose functions return those classes. No query runs and no
 * file is read here; signatures are recorded in the TypeChecker that was passed in. Every symbol
 * gets the location the caller gave.
 */
#include "checker/signatures/DataDeclarations.h"

#include "checker/FunctionType.h"
#include "checker/TypeChecker.h"

namespace vesk {

void declareDatabaseModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& s = Type::String();
    const auto& i = Type::Int();
    const auto& b = Type::Boolean();
    const auto& any = Type::Any();

    // The array, when given, holds the values of the statement's `?` placeholders.
    auto values = Type::makeArray(any);
    auto database = checker.makeClassType("Database");
    database->membersKnown = true;
    // The last argument of withOptional is how many parameters must be given. With {s, values} and
    // 1, execute("...") and execute("...", [5]) both fit, while execute() is one argument short.
    database->addMethod("execute", FunctionType::withOptional(i, {s, values}, 1));
    database->addMethod("query", FunctionType::withOptional(Type::makeArray(any), {s, values}, 1));
    database->addMethod("queryOne", FunctionType::withOptional(any, {s, values}, 1));
    database->addMethod("tables", Type::makeFunction(Type::makeArray(s), {}));
    for (const char* name : {"beginTransaction", "commit", "rollback"}) database->addMethod(name, Type::makeFunction(b, {}));
    database->addMethod("lastInsertId", Type::makeFunction(i, {}));
    database->addMethod("close", Type::makeFunction(Type::Void(), {}));
    database->addMethod("isOpen", Type::makeFunction(b, {}));
    checker.namedTypes["Database"] = database;
    // Both names lead to the same type object, so a value annotated DatabaseConnection has the
    // very type that open() and memory() return, and a method added above shows under either name.
    checker.namedTypes["DatabaseConnection"] = database;
    checker.currentScope->define(Symbol(SymbolKind::Class, "Database", database, location));
    checker.currentScope->define(Symbol(SymbolKind::Class, "DatabaseConnection", database, location));

    auto module = checker.makeClassType("database");
    module->addMethod("open", FunctionType::withOptional(database, {s}, 0)); // in memory when no path is given
    module->addMethod("memory", Type::makeFunction(database, {}));
    // The handle is given away here, so every member has to be added to the module before this
    // line.
    checker.currentScope->define(Symbol(SymbolKind::Module, "database", std::move(module), location));
}

void declareDataFrameModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& s = Type::String();
    const auto& i = Type::Int();
    const auto& f = Type::Float();
    const auto& b = Type::Boolean();
    const auto& any = Type::Any();
    auto texts = Type::makeArray(s);

    // The handle exists before its methods are added because many of them return the frame type
    // itself. That lets a chain such as frame.head(5).sortBy("a", true).rowCount() be typed step
    // by step, ending in Int.
    auto frame = checker.makeClassType("DataFrame");
    frame->membersKnown = true;
    frame->addMethod("rowCount", Type::makeFunction(i, {}));
    frame->addMethod("columnCount", Type::makeFunction(i, {}));
    frame->addMethod("shape", Type::makeFunction(Type::makeArray(i), {}));
    frame->addMethod("columnNames", Type::makeFunction(texts, {}));
    frame->addMethod("columnIndex", Type::makeFunction(i, {s}));
    frame->addMethod("hasColumn", Type::makeFunction(b, {s}));
    // Cells are typed as strings: column and row give string arrays whatever the data holds.
    // Numbers come from sum, mean, min and max as Float, and rowObject gives any.
    frame->addMethod("column", Type::makeFunction(texts, {s}));
    frame->addMethod("row", Type::makeFunction(texts, {i}));
    frame->addMethod("rowObject", Type::makeFunction(any, {i}));
    frame->addMethod("head", Type::makeFunction(frame, {i}));
    frame->addMethod("tail", Type::makeFunction(frame, {i}));
    frame->addMethod("select", Type::makeFunction(frame, {any}));
    frame->addMethod("drop", Type::makeFunction(frame, {s}));
    frame->addMethod("addColumn", Type::makeFunction(frame, {s, any}));
    frame->addMethod("renameColumn", Type::makeFunction(frame, {s, s}));
    frame->addMethod("filter", Type::makeFunction(frame, {s, s, any}));
    frame->addMethod("sortBy", Type::makeFunction(frame, {s, b}));
    for (const char* name : {"sum", "mean", "min", "max"}) frame->addMethod(name, Type::makeFunction(f, {s}));
    frame->addMethod("count", Type::makeFunction(i, {s}));
    frame->addMethod("describe", Type::makeFunction(s, {}));
    frame->addMethod("toCSV", Type::makeFunction(s, {}));
    frame->addMethod("toRows", Type::makeFunction(Type::makeArray(any), {}));
    frame->addMethod("toString", Type::makeFunction(s, {}));
    checker.namedTypes["DataFrame"] = frame;
    checker.currentScope->define(Symbol(SymbolKind::Class, "DataFrame", frame, location));

    auto module = checker.makeClassType("dataframe");
    module->addMethod("create", Type::makeFunction(frame, {any, any}));
    module->addMethod("fromCSV", FunctionType::withOptional(frame, {s, s}, 1)); // ',' when no delimiter is given
    module->addMethod("fromRows", Type::makeFunction(frame, {any, any}));
    module->addMethod("empty", Type::makeFunction(frame, {}));
    checker.currentScope->define(Symbol(SymbolKind::Module, "dataframe", std::move(module), location));
}

void declareCsvModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& s = Type::String();
    const auto& b = Type::Boolean();
    const auto& any = Type::Any();
    auto texts = Type::makeArray(s);
    auto anys = Type::makeArray(any);

    // Reader and writer are built before the module because its functions reader() and writer()
    // return these two types.
    auto reader = checker.makeClassType("CSVReader");
    reader->membersKnown = true;
    reader->addMethod("hasNext", Type::makeFunction(b, {}));
    reader->addMethod("next", Type::makeFunction(texts, {}));
    // A row from next() is an array of strings, but readAll() gives an array of any, so a row
    // taken out of that result carries no string type.
    reader->addMethod("readAll", Type::makeFunction(anys, {}));
    reader->addMethod("headers", Type::makeFunction(texts, {}));
    reader->addMethod("close", Type::makeFunction(Type::Void(), {}));
    checker.namedTypes["CSVReader"] = reader;
    checker.currentScope->define(Symbol(SymbolKind::Class, "CSVReader", reader, location));

    auto writer = checker.makeClassType("CSVWriter");
    writer->membersKnown = true;
    writer->addMethod("writeRow", Type::makeFunction(b, {any}));
    writer->addMethod("writeRows", Type::makeFunction(b, {any}));
    writer->addMethod("close", Type::makeFunction(Type::Void(), {}));
    checker.namedTypes["CSVWriter"] = writer;
    checker.currentScope->define(Symbol(SymbolKind::Class, "CSVWriter", writer, location));

    auto module = checker.makeClassType("csv");
    // The delimiter is ',' when left out.
    module->addMethod("parse", FunctionType::withOptional(anys, {s, s}, 1));
    module->addMethod("stringify", FunctionType::withOptional(s, {any, s}, 1));
    module->addMethod("read", FunctionType::withOptional(anys, {s, s}, 1));
    // Two of the three parameters are required: write("a.csv", rows) and write("a.csv", rows, ";")
    // fit, write("a.csv") does not.
    module->addMethod("write", FunctionType::withOptional(b, {s, any, s}, 2));
    module->addMethod("parseObjects", FunctionType::withOptional(anys, {s, s}, 1));
    // Made with makeFunction, so both arguments must be given here, unlike in stringify.
    module->addMethod("stringifyObjects", Type::makeFunction(s, {any, any}));
    module->addMethod("reader", FunctionType::withOptional(reader, {s, s}, 1));
    module->addMethod("writer", FunctionType::withOptional(writer, {s, s}, 0)); // "output.csv" when no path is given
    checker.currentScope->define(Symbol(SymbolKind::Module, "csv", std::move(module), location));
}

} // namespace vesk
