/*
 * Publishes the script global `csv`, which converts script arguments to C++ texts, rows and
 * delimiters through DataValues, hands them to CSV, CSVReader or CSVWriter, and turns the results
 * back into script values. The text and whole-file functions finish within one call, while
 * `reader` and `writer` return script objects whose methods share one C++ reader or writer through
 * a captured shared_ptr. Functions that open a file do so in a callback given to openOrCollect,
 * which returns whether the file was opened or handled. A missing or non-text source generally
 * gives an empty array or false rather than an error.
 */
#include "stdlib/data/bindings/CsvModule.h"

#include "runtime/native/AccountedPayload.h"
#include "runtime/native/BlockingCall.h"
#include "runtime/native/DescriptorShortage.h"
#include "runtime/native/NativeArgs.h"
#include "runtime/objects/ArrayObject.h"
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/data/Csv.h"
#include "stdlib/data/CsvReader.h"
#include "stdlib/data/CsvWriter.h"
#include "stdlib/data/bindings/DataValues.h"
#include "stdlib/text/bindings/ScriptArrays.h"

#include <cerrno>
#include <filesystem>

namespace vesk {

using stdlib::CSV;
using stdlib::CSVReader;
using stdlib::CSVWriter;

namespace {

// What a reader or writer counts toward collection beside its script object: its buffer and
// the descriptor it may keep, so dropped ones are closed before descriptors run out.
constexpr uint64_t FILE_WEIGHT = 64 * 1024;

// Tests the bound before the type, so it can be asked about an argument the script did not pass.
bool isText(const std::vector<Value>& args, size_t i) { return i < args.size() && args[i].isString(); }

// Each closure holds its own copy of `reader`, so the CSVReader lives as long as any one method is
// still held. They share its state, and `interp` is captured by reference, so it must outlive the
// object.
Value makeReaderObject(Interpreter& interp, std::shared_ptr<CSVReader> made) {
    auto reader = accountedPayload(interp, std::move(made), FILE_WEIGHT);
    return ObjectBuilder(interp, "CSVReader")
        .function("hasNext", [reader, &interp](const std::vector<Value>&) {
            return Value::fromBool(DataValues::refusalsThrown(interp, [&] { return reader->hasNext(); }));
        })
        .function("next", [reader, &interp](const std::vector<Value>&) {
            return ScriptArrays::fromTexts(interp, DataValues::refusalsThrown(interp, [&] { return reader->next(); }));
        })
        .function("readAll", [reader, &interp](const std::vector<Value>&) {
            return DataValues::table(interp, DataValues::refusalsThrown(interp, [&] { return reader->readAll(); }));
        })
        .function("headers", [reader, &interp](const std::vector<Value>&) {
            return ScriptArrays::fromTexts(interp,
                                           DataValues::refusalsThrown(interp, [&] { return reader->headers(); }));
        })
        .function("close", [reader](const std::vector<Value>&) {
            // Closing does not drop the CSVReader: the closures still own it, so later calls on
            // the script object reach a closed reader, not a dangling one.
            reader->close();
            return Value();
        })
        .value();
}

Value makeWriterObject(Interpreter& interp, std::shared_ptr<CSVWriter> made) {
    auto writer = accountedPayload(interp, std::move(made), FILE_WEIGHT);
    return ObjectBuilder(interp, "CSVWriter")
        .function("writeRow", [writer](const std::vector<Value>& args) {
            // With no argument nothing reaches the writer and the script gets false, the same
            // value a failed write gives.
            if (args.empty()) return Value::fromBool(false);
            return Value::fromBool(writer->writeRow(DataValues::texts(args, 0)));
        })
        .function("writeRows", [writer](const std::vector<Value>& args) {
            if (args.empty()) return Value::fromBool(false);
            return Value::fromBool(writer->writeRows(DataValues::rows(args, 0)));
        })
        .function("close", [writer](const std::vector<Value>&) {
            writer->close();
            return Value();
        })
        .value();
}

// A "CSVRecord": one String field per column of the record.
Value makeRecordObject(Interpreter& interp, stdlib::CsvObject& object) {
    ObjectBuilder record(interp, "CSVRecord");
    // Each cell is moved out of `object`, so the caller must not read the cells of that record
    // again; only the column names stay intact.
    for (auto& [name, cell] : object) record.field(Name(name), native::makeString(interp, std::move(cell)));
    return record.value();
}

// Whether the text names an existing file-system entry; a text that cannot be a path does not.
bool namesEntry(const std::string& source) {
    // The error_code overload reports a failure through `error` instead of throwing, so a long CSV
    // text that exceeds the system's file name limit simply gives false.
    std::error_code error;
    return !source.empty() && std::filesystem::exists(std::filesystem::path(source), error) && !error;
}

} // namespace

void initCsvModule(Interpreter& interp) {
    ObjectBuilder(interp, "csv")
        .function("parse", [&interp](const std::vector<Value>& args) {
            // Anything but a String gives an empty array; the delimiter is the optional second
            // argument.
            if (!isText(args, 0)) return native::makeArray(interp);
            return DataValues::parseTable(interp, args[0].asString(), DataValues::delimiter(args, 1));
        })
        .function("stringify", [&interp](const std::vector<Value>& args) {
            return native::makeString(interp, CSV::stringify(DataValues::rows(args, 0), DataValues::delimiter(args, 1)));
        })
        .function("read", [&interp](const std::vector<Value>& args) {
            if (!isText(args, 0)) return native::makeArray(interp);
            std::string content;
            // `content` is filled by reference from inside both lambdas, while the success flag
            // travels out through the two wrappers as their return value.
            bool read = DataValues::refusalsThrown(interp, [&] {
                return openOrCollect(interp, [&] { return CSV::readText(args[0].asString(), content); });
            });
            // An unreadable file gives the same empty array as a path that is no String, so a
            // script cannot tell the two apart.
            if (!read) return native::makeArray(interp);
            return DataValues::parseTable(interp, content, DataValues::delimiter(args, 1));
        })
        .function("write", [&interp](const std::vector<Value>& args) {
            if (args.size() < 2 || !isText(args, 0)) return Value::fromBool(false);
            // The rows are converted once, ahead of the callback, so the callback only has to read
            // the delimiter and write.
            auto rows = DataValues::rows(args, 1);
            return Value::fromBool(openOrCollect(
                interp, [&] { return CSV::write(args[0].asString(), rows, DataValues::delimiter(args, 2)); }));
        })
        .function("parseObjects", [&interp](const std::vector<Value>& args) {
            if (!isText(args, 0)) return native::makeArray(interp);
            auto objects = CSV::parseObjects(args[0].asString(), DataValues::delimiter(args, 1));
            // Each record is a fresh script object held only by a C++ vector until the array
            // exists. Rooting it keeps a collection triggered by building a later record, or the
            // array itself, from freeing it.
            native::TempRoots roots(interp);
            std::vector<Value> records;
            records.reserve(objects.size());
            for (auto& object : objects) records.push_back(roots.push(makeRecordObject(interp, object)));
            return native::makeArray(interp, std::move(records));
        })
        // Objects with one field per column (as parseObjects makes them) back to CSV text under
        // a header of the given column names.
        .function("stringifyObjects", [&interp](const std::vector<Value>& args) {
            std::vector<stdlib::CsvObject> objects;
            std::vector<std::string> columns = DataValues::texts(args, 1);
            // A missing or non-array first argument leaves `objects` empty, so the text is then
            // made from the column names alone.
            if (auto* array = args.empty() ? nullptr : args[0].as<ArrayObject>()) {
                for (const Value& element : array->elements) {
                    stdlib::CsvObject object;
                    // Only requested columns that the instance really has are copied. With columns
                    // a and b and an instance holding just a, the object gets one entry, and the
                    // absent b is left to CSV::stringifyObjects.
                    if (auto* instance = element.as<ClassInstanceObject>())
                        for (const std::string& column : columns)
                            if (instance->hasField(Name(column)))
                                object[column] = DataValues::cellText(instance->getField(Name(column)));
                    // Pushed even when the element is no class instance, so there is one object
                    // per array element, in the same order.
                    objects.push_back(std::move(object));
                }
            }
            return native::makeString(interp, CSV::stringifyObjects(objects, columns, DataValues::delimiter(args, 2)));
        })
        .function("reader", [&interp](const std::vector<Value>& args) {
            const std::string& source = NativeArgs::text(args, 0);
            char delimiter = DataValues::delimiter(args, 1);
            std::shared_ptr<CSVReader> reader;
            // The one argument serves as a path or as CSV text: "data.csv" is opened if such an
            // entry exists, and otherwise is itself read as the CSV text.
            if (namesEntry(source)) {
                // Opening a FIFO waits for its writer: the other script threads run meanwhile.
                std::string path = source;
                openOrCollect(interp, [&] {
                    int error = 0;
                    reader = blockingCall(interp, [&] {
                        auto made = CSVReader::fromFile(path, delimiter);
                        // errno is saved right after the open, inside the blocking section,
                        // because the work of leaving that section may overwrite it. It is put
                        // back below so that it describes the open when the callback returns.
                        error = errno;
                        return made;
                    });
                    errno = error;
                    // The outcome only informs openOrCollect, whose own result is ignored: a
                    // reader that did not open is still wrapped and returned to the script.
                    return reader->isOpen();
                });
            } else
                reader = std::make_shared<CSVReader>(source, delimiter);
            return makeReaderObject(interp, std::move(reader));
        })
        .function("writer", [&interp](const std::vector<Value>& args) {
            std::string path = args.empty() ? std::string("output.csv") : NativeArgs::text(args, 0);
            std::shared_ptr<CSVWriter> writer;
            // The open runs directly here, without blockingCall, so errno needs no saving. As with
            // `reader`, the result is ignored and the script gets a writer object even if the file
            // did not open.
            openOrCollect(interp, [&] {
                writer = std::make_shared<CSVWriter>(path, DataValues::delimiter(args, 1));
                return writer->isOpen();
            });
            return makeWriterObject(interp, std::move(writer));
        })
        .publish();
}

} // namespace vesk
