/*
 * Converts between script values and the text cells that the data bindings work on. Going in,
 * texts and rows read array arguments through textsOf, which hands elements to cellText. Coming
 * out, record, parseTable and table build script arrays, and hold the values made so far in a
 * TempRoots until the array that will own them exists.
 */
#include "stdlib/data/bindings/DataValues.h"

#include "runtime/objects/ArrayObject.h"
#include "stdlib/data/Csv.h"
#include "stdlib/text/bindings/ScriptArrays.h"

#include <charconv>
#include <cmath>

namespace vesk {

std::string DataValues::cellText(const Value& value) {
    // NaN and the infinities stay out of the branch below: a text such as "inf" has neither '.'
    // nor 'e' and would become "inf.0".
    if (value.tag != ValueType::Float || !std::isfinite(value.number)) return value.toString();
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value.number);
    if (error != std::errc()) return value.toString();
    std::string text(buffer, end);
    // 3.0 leaves to_chars as "3" and becomes "3.0"; 1e+30 holds an 'e' and stays as it is, since
    // "1e+30.0" would be no number.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

namespace {

std::vector<std::string> textsOf(const Value& value, DataValues::Nulls nulls) {
    std::vector<std::string> out;
    auto* array = value.as<ArrayObject>();
    if (!array) return out;
    out.reserve(array->elements.size());
    for (const Value& element : array->elements)
        out.push_back(element.tag == ValueType::Null && nulls == DataValues::Nulls::AsEmpty ? std::string()
                                                                                         : DataValues::cellText(element));
    return out;
}

} // namespace

std::vector<std::string> DataValues::texts(const std::vector<Value>& args, size_t i, Nulls nulls) {
    return i < args.size() ? textsOf(args[i], nulls) : std::vector<std::string>();
}

std::vector<std::vector<std::string>> DataValues::rows(const std::vector<Value>& args, size_t i, Nulls nulls) {
    std::vector<std::vector<std::string>> out;
    auto* array = i < args.size() ? args[i].as<ArrayObject>() : nullptr;
    if (!array) return out;
    out.reserve(array->elements.size());
    for (const Value& element : array->elements) out.push_back(textsOf(element, nulls));
    return out;
}

char DataValues::delimiter(const std::vector<Value>& args, size_t i) {
    if (i >= args.size() || args[i].tag != ValueType::String) return ',';
    const std::string& text = args[i].asString();
    return text.empty() ? ',' : text[0];
}

Value DataValues::record(Interpreter& interp, std::vector<std::string>& cells) {
    native::TempRoots roots(interp);
    std::vector<Value> elements;
    elements.reserve(cells.size());
    for (std::string& cell : cells) elements.push_back(roots.push(native::makeString(interp, std::move(cell))));
    return native::makeArray(interp, std::move(elements));
}

Value DataValues::parseTable(Interpreter& interp, const std::string& text, char delimiter) {
    native::TempRoots roots(interp);
    std::vector<Value> records;
    std::vector<std::string> cells;
    for (size_t position = 0; position < text.size();) {
        // record moves the strings out but leaves the vector its size, so scanRecord has to refill
        // cells from scratch, and must return a later position for the loop to end.
        position = stdlib::CSV::scanRecord(text, position, delimiter, cells);
        // The roots inside record end with that call, so its array is rooted here before the next
        // one is made. A scan that yields no cells adds no row.
        if (!cells.empty()) records.push_back(roots.push(record(interp, cells)));
    }
    return native::makeArray(interp, std::move(records));
}

Value DataValues::table(Interpreter& interp, std::vector<std::vector<std::string>> records) {
    native::TempRoots roots(interp);
    std::vector<Value> elements;
    elements.reserve(records.size());
    for (auto& record : records) {
        elements.push_back(roots.push(ScriptArrays::fromTexts(interp, std::move(record))));
        // Swapping with an empty vector gives the storage back at once; clear() would keep the
        // capacity until the whole table is done.
        std::vector<std::string>().swap(record);
    }
    return native::makeArray(interp, std::move(elements));
}

} // namespace vesk
