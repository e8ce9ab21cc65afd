/*
 * Builds the script "DataFrame" objects and publishes the global `dataframe` that creates them. A
 * frame is held as a const payload shared by the closures of its object, and operations such as
 * select, filter or sortBy compute a new DataFrame that goes back through makeDataFrame, so
 * scripts can chain calls while the source frame stays unchanged. Cells are texts on the C++ side:
 * DataValues converts arguments into them, and ScriptArrays or makeString converts results back.
 * Missing arguments lead to a fallback such as a copy, a zero or an empty frame.
 */
#include "stdlib/data/bindings/DataFrameModule.h"

#include "runtime/native/AccountedPayload.h"
#include "runtime/native/DescriptorShortage.h"
#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/data/bindings/DataValues.h"
#include "stdlib/text/bindings/ScriptArrays.h"

namespace vesk {

using stdlib::DataFrame;

namespace {

// A null cell is a missing value: empty, left out of the aggregates.
constexpr DataValues::Nulls NULLS_EMPTY = DataValues::Nulls::AsEmpty;

// A count or row index: an Int only, read as unsigned (a negative one is huge).
bool readIndex(const std::vector<Value>& args, size_t i, uint64_t& index) {
    // On failure `index` is left untouched, which lets callers preset a default. An Int of -1
    // succeeds and becomes 18446744073709551615, so range handling is left to the DataFrame method
    // that receives it.
    if (i >= args.size() || !args[i].isInt()) return false;
    index = uint64_t(args[i].integer);
    return true;
}

// The cells come from an unordered_map, so the fields are added in no particular order and need
// not follow the frame's columns.
Value makeRowObject(Interpreter& interp, const std::unordered_map<std::string, std::string>& cells) {
    ObjectBuilder row(interp, "Row");
    for (const auto& [name, cell] : cells) row.field(Name(name), native::makeString(interp, cell));
    return row.value();
}

// Each inner array is rooted as soon as it is made, because building the next one may trigger a
// collection and the C++ vector alone does not keep it alive. The roots last until the outer array
// has been made.
Value rowsValue(Interpreter& interp, const std::vector<DataFrame::Row>& rows) {
    native::TempRoots roots(interp);
    std::vector<Value> elements;
    elements.reserve(rows.size());
    for (const DataFrame::Row& row : rows) elements.push_back(roots.push(ScriptArrays::fromTexts(interp, row)));
    return native::makeArray(interp, std::move(elements));
}

} // namespace

// Takes the frame by value and becomes its owner. Results of the object's own methods come back
// here through `wrap`, so each derived frame has the full set of methods and its own accounting.
Value makeDataFrame(Interpreter& interp, DataFrame frame) {
    // The cells count toward collection, so dropped frames go as their bytes add up.
    uint64_t bytes = frame.storageBytes();
    // `bytes` is measured beforehand because this call moves `frame` away. The const payload lets
    // all closures share one frame without any of them changing it.
    std::shared_ptr<const DataFrame> df = accountedPayload(interp, std::move(frame), bytes);
    using Args = const std::vector<Value>&;
    auto wrap = [&interp](DataFrame result) { return makeDataFrame(interp, std::move(result)); };
    // Duplicates the whole frame, so a call with too few arguments still returns a new, separate
    // object that a script can go on chaining.
    auto copy = [df, wrap]() { return wrap(*df); };
    return ObjectBuilder(interp, "DataFrame")
        .function("rowCount", [df](Args) { return Value::fromInt(int64_t(df->rowCount())); })
        .function("columnCount", [df](Args) { return Value::fromInt(int64_t(df->columnCount())); })
        .function("shape", [df, &interp](Args) {
            // Rows come first, then columns: 3 rows of 2 columns give [3, 2].
            return native::makeArray(interp, {Value::fromInt(int64_t(df->rowCount())), Value::fromInt(int64_t(df->columnCount()))});
        })
        .function("columnNames", [df, &interp](Args) { return ScriptArrays::fromTexts(interp, df->columns()); })
        .function("columnIndex", [df](Args args) {
            return Value::fromInt(args.empty() ? -1 : df->columnIndex(args[0].asString()));
        })
        .function("hasColumn", [df](Args args) {
            return Value::fromBool(!args.empty() && df->hasColumn(args[0].asString()));
        })
        .function("column", [df, &interp](Args args) {
            return ScriptArrays::fromTexts(interp, df->column(NativeArgs::text(args, 0)));
        })
        .function("row", [df, &interp](Args args) {
            uint64_t index = 0;
            // An index that is missing or not an Int gives an empty array without asking the
            // frame.
            return ScriptArrays::fromTexts(interp, readIndex(args, 0, index) ? df->row(index) : DataFrame::Row());
        })
        .function("rowObject", [df, &interp](Args args) {
            uint64_t index = 0;
            // Here a missing or non-Int index gives an empty Value rather than a Row without
            // fields.
            if (!readIndex(args, 0, index)) return Value();
            return makeRowObject(interp, df->rowObject(index));
        })
        .function("head", [df, wrap](Args args) {
            uint64_t n = 5;
            // The result is ignored on purpose: head() and head("3") both keep the preset 5, while
            // head(3) replaces it.
            readIndex(args, 0, n);
            return wrap(df->head(n));
        })
        .function("tail", [df, wrap](Args args) {
            uint64_t n = 5;
            readIndex(args, 0, n);
            return wrap(df->tail(n));
        })
        .function("select", [df, wrap](Args args) { return wrap(df->select(DataValues::texts(args, 0))); })
        .function("drop", [df, wrap, copy](Args args) {
            return args.empty() ? copy() : wrap(df->drop(args[0].asString()));
        })
        .function("addColumn", [df, wrap, copy](Args args) {
            return args.size() < 2 ? copy() : wrap(df->addColumn(args[0].asString(), DataValues::texts(args, 1, NULLS_EMPTY)));
        })
        .function("renameColumn", [df, wrap, copy](Args args) {
            return args.size() < 2 ? copy() : wrap(df->renameColumn(args[0].asString(), args[1].asString()));
        })
        .function("filter", [df, wrap, copy](Args args) {
            // All three arguments are required; with fewer, the unfiltered copy is returned. The
            // third goes through cellText, so it reaches the filter as a text, like the frame's
            // cells.
            if (args.size() < 3) return copy();
            return wrap(df->filter(args[0].asString(), args[1].asString(), DataValues::cellText(args[2])));
        })
        .function("sortBy", [df, wrap, copy](Args args) {
            if (args.empty()) return copy();
            // Only a Bool false sorts in descending order. sortBy("a", 0) stays ascending because
            // 0 is an Int, and the type is tested before `boolean` is read.
            bool ascending = args.size() < 2 || !args[1].isBool() || args[1].boolean;
            return wrap(df->sortBy(args[0].asString(), ascending));
        })
        .function("sum", [df](Args args) { return Value::fromFloat(args.empty() ? 0.0 : df->sum(args[0].asString())); })
        .function("mean", [df](Args args) { return Value::fromFloat(args.empty() ? 0.0 : df->mean(args[0].asString())); })
        .function("min", [df](Args args) { return Value::fromFloat(args.empty() ? 0.0 : df->min(args[0].asString())); })
        .function("max", [df](Args args) { return Value::fromFloat(args.empty() ? 0.0 : df->max(args[0].asString())); })
        .function("count", [df](Args args) { return Value::fromInt(args.empty() ? 0 : df->count(args[0].asString())); })
        .function("describe", [df, &interp](Args) { return native::makeString(interp, df->describe()); })
        .function("toCSV", [df, &interp](Args) { return native::makeString(interp, df->toCSV(',')); })
        .function("toRows", [df, &interp](Args) { return rowsValue(interp, df->rows()); })
        .function("toString", [df, &interp](Args) { return native::makeString(interp, df->toString()); })
        .value();
}

void initDataFrameModule(Interpreter& interp) {
    using Args = const std::vector<Value>&;
    ObjectBuilder(interp, "dataframe")
        .function("create", [&interp](Args args) {
            // Takes the column names first and the rows second; with fewer than two arguments the
            // result is an empty frame.
            if (args.size() < 2) return makeDataFrame(interp, DataFrame());
            return makeDataFrame(interp, DataFrame(DataValues::texts(args, 0), DataValues::rows(args, 1, NULLS_EMPTY)));
        })
        .function("fromCSV", [&interp](Args args) {
            if (args.empty()) return makeDataFrame(interp, DataFrame());
            DataFrame frame;
            DataValues::refusalsThrown(interp, [&] {
                // fromCSV returns a frame, not a success flag, so having at least one column
                // counts as success. `frame` is declared outside because the callback's return
                // value is only that flag.
                return openOrCollect(interp, [&] {
                    frame = DataFrame::fromCSV(args[0].asString(), DataValues::delimiter(args, 1));
                    return frame.columnCount() > 0;
                });
            });
            // The flag is not checked, so a source that yields no columns still gives the script a
            // DataFrame, one with columnCount 0.
            return makeDataFrame(interp, std::move(frame));
        })
        .function("fromRows", [&interp](Args args) {
            // The arguments are in the opposite order to `create`: rows first, then column names.
            // Null cells become empty in both.
            if (args.size() < 2) return makeDataFrame(interp, DataFrame());
            return makeDataFrame(interp, DataFrame(DataValues::texts(args, 1), DataValues::rows(args, 0, NULLS_EMPTY)));
        })
        .function("empty", [&interp](Args) { return makeDataFrame(interp, DataFrame()); })
        .publish();
}

} // namespace vesk
