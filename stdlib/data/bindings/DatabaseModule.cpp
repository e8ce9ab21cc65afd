#include "stdlib/data/bindings/DatabaseModule.h"

#include "runtime/native/ObjectBuilder.h"
#include "stdlib/data/Database.h"
#include "stdlib/text/bindings/ScriptArrays.h"

namespace vesk {

using stdlib::DatabaseConnection;
using stdlib::DBRow;
using stdlib::DBValue;

namespace {

using Args = const std::vector<Value>&;

Value cellValue(Interpreter& interp, const DBValue& cell) {
    switch (cell.type) {
    case DBValue::Integer: return Value::fromInt(cell.intValue);
    case DBValue::Real: return Value::fromFloat(cell.realValue);
    case DBValue::Text: return interp.makeString(cell.textValue);
    default: return Value();
    }
}

// A "Row": one field per column; NULL cells are present and hold null.
Value makeRowObject(Interpreter& interp, const DBRow& row) {
    ObjectBuilder object(interp, "Row");
    for (const auto& [name, cell] : row) object.field(Name(name), cellValue(interp, cell));
    return object.value();
}

Value makeDatabaseObject(Interpreter& interp, std::shared_ptr<DatabaseConnection> db) {
    return ObjectBuilder(interp, "Database")
        .function("execute", [db](Args args) {
            return Value::fromInt(args.empty() ? 0 : db->execute(args[0].asString()));
        })
        .function("query", [db, &interp](Args args) {
            if (args.empty()) return interp.makeArray();
            std::vector<DBRow> rows = db->query(args[0].asString());
            Interpreter::TempRoots roots(interp);
            std::vector<Value> elements;
            elements.reserve(rows.size());
            for (const DBRow& row : rows) elements.push_back(roots.push(makeRowObject(interp, row)));
            return interp.makeArray(std::move(elements));
        })
        .function("queryOne", [db, &interp](Args args) {
            if (args.empty()) return Value();
            std::vector<DBRow> rows = db->query(args[0].asString());
            return rows.empty() ? Value() : makeRowObject(interp, rows.front());
        })
        .function("tables", [db, &interp](Args) { return ScriptArrays::fromTexts(interp, db->getTables()); })
        .function("beginTransaction", [db](Args) { return Value::fromBool(db->beginTransaction()); })
        .function("commit", [db](Args) { return Value::fromBool(db->commit()); })
        .function("rollback", [db](Args) { return Value::fromBool(db->rollback()); })
        .function("lastInsertId", [db](Args) { return Value::fromInt(db->lastInsertRowId()); })
        .function("close", [db](Args) {
            db->close();
            return Value();
        })
        .function("isOpen", [db](Args) { return Value::fromBool(db->isOpen()); })
        .value();
}

} // namespace

void initDatabaseModule(Interpreter& interp) {
    ObjectBuilder(interp, "database")
        .function("open", [&interp](Args args) {
            std::string path = args.empty() ? std::string(":memory:") : args[0].asString();
            return makeDatabaseObject(interp, stdlib::Database::open(path));
        })
        .function("memory", [&interp](Args) { return makeDatabaseObject(interp, stdlib::Database::memory()); })
        .publish();
}

} // namespace vesk
