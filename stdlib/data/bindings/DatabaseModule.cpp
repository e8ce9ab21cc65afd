#include "stdlib/data/bindings/DatabaseModule.h"

#include "runtime/native/AccountedPayload.h"
#include "runtime/native/ObjectBuilder.h"
#include "runtime/objects/ArrayObject.h"
#include "stdlib/data/Database.h"
#include "stdlib/text/bindings/ScriptArrays.h"

namespace vesk {

using stdlib::DatabaseConnection;
using stdlib::DBRow;
using stdlib::DBValue;
using stdlib::DBValues;

namespace {

using Args = const std::vector<Value>&;

// What an open connection counts toward collection beside its script object: the library's
// page cache and the descriptor it keeps, so dropped connections are closed before either
// runs out.
constexpr uint64_t CONNECTION_WEIGHT = 256 * 1024;

Value cellValue(Interpreter& interp, const DBValue& cell) {
    switch (cell.type) {
    case DBValue::Integer: return Value::fromInt(cell.intValue);
    case DBValue::Real: return Value::fromFloat(cell.realValue);
    case DBValue::Text: return native::makeString(interp, cell.textValue);
    default: return Value();
    }
}

// A "Row": one field per column; NULL cells are present and hold null.
Value makeRowObject(Interpreter& interp, const DBRow& row) {
    ObjectBuilder object(interp, "Row");
    for (const auto& [name, cell] : row) object.field(Name(name), cellValue(interp, cell));
    return object.value();
}

// The values for the placeholders, from an Array argument; with none, the statement takes no
// values and its `?` stay as written. A value that no column can hold is a script error.
class BoundValues {
public:
    BoundValues(Interpreter& interp, Args args, size_t index) {
        auto* array = index < args.size() ? args[index].as<ArrayObject>() : nullptr;
        if (!array) return;
        given = true;
        values.reserve(array->elements.size());
        for (const Value& element : array->elements) values.push_back(convert(interp, element));
    }
    const DBValues* get() const { return given ? &values : nullptr; }

private:
    static DBValue convert(Interpreter& interp, const Value& value) {
        switch (value.tag) {
        case ValueType::Null: return DBValue();
        case ValueType::Bool: return DBValue::integer(value.boolean ? 1 : 0);
        case ValueType::Int: return DBValue::integer(value.integer);
        case ValueType::Float: return DBValue::real(value.number);
        case ValueType::String: return DBValue::text(value.asString());
        default: native::throwError(interp, "A SQL value must be null, a Boolean, a number or a string, not " + value.toString());
        }
    }

    bool given = false;
    DBValues values;
};

// The statement's rows; a statement that fails (to prepare, at any step, or refused by the
// in-memory engine) is a script error with the database's message, never an empty result.
std::vector<DBRow> runQuery(Interpreter& interp, DatabaseConnection& db, Args args) {
    BoundValues values(interp, args, 1);
    auto rows = db.tryQuery(args[0].asString(), values.get());
    if (!rows) native::throwError(interp, db.lastError());
    return std::move(*rows);
}

Value makeDatabaseObject(Interpreter& interp, std::shared_ptr<DatabaseConnection> connection) {
    auto db = accountedPayload(interp, std::move(connection), CONNECTION_WEIGHT);
    return ObjectBuilder(interp, "Database")
        .function("execute", [db, &interp](Args args) {
            if (args.empty()) return Value::fromInt(0);
            BoundValues values(interp, args, 1);
            return Value::fromInt(db->execute(args[0].asString(), values.get()));
        })
        .function("query", [db, &interp](Args args) {
            if (args.empty()) return native::makeArray(interp);
            std::vector<DBRow> rows = runQuery(interp, *db, args);
            native::TempRoots roots(interp);
            std::vector<Value> elements;
            elements.reserve(rows.size());
            for (const DBRow& row : rows) elements.push_back(roots.push(makeRowObject(interp, row)));
            return native::makeArray(interp, std::move(elements));
        })
        .function("queryOne", [db, &interp](Args args) {
            if (args.empty()) return Value();
            std::vector<DBRow> rows = runQuery(interp, *db, args);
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

// Collects, so that connections and files nothing reaches any more give their descriptors back.
std::function<void()> reclaimer(Interpreter& interp) {
    return [&interp] { native::collector(interp).collect(); };
}

} // namespace

void initDatabaseModule(Interpreter& interp) {
    ObjectBuilder(interp, "database")
        .function("open", [&interp](Args args) {
            std::string path = args.empty() ? std::string(":memory:") : args[0].asString();
            return makeDatabaseObject(interp, stdlib::Database::open(path, reclaimer(interp)));
        })
        .function("memory", [&interp](Args) {
            return makeDatabaseObject(interp, stdlib::Database::memory(reclaimer(interp)));
        })
        .publish();
}

} // namespace vesk
