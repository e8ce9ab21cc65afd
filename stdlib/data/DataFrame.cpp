/*
 * Builds frames from rows or CSV and answers queries about their columns and rows. A query by
 * column name first resolves it with columnIndex, then walks the rows through cellAt, which copes
 * with rows shorter than the column list. Sum, mean, min and max share forEachNumber, so they
 * agree on which cells are numbers, while count applies its own, wider test. The frame is only
 * read here, so each result is computed afresh.
 */
#include "stdlib/data/DataFrame.h"

#include "stdlib/data/CellNumber.h"
#include "stdlib/data/Csv.h"

#include <cmath>
#include <filesystem>

namespace vesk::stdlib {

DataFrame DataFrame::fromRows(const std::vector<Row>& rows, const std::vector<std::string>& columns) {
    return DataFrame(columns, rows);
}

DataFrame DataFrame::fromCSV(const std::string& source, char delimiter) {
    std::error_code error;
    // The overload with an error code does not throw when the source cannot be looked up as a
    // path, for example because it is a long CSV text; such a source is parsed as text.
    bool isPath = !source.empty() && std::filesystem::exists(std::filesystem::path(source), error) && !error;
    CsvTable records = isPath ? CSV::read(source, delimiter) : CSV::parse(source, delimiter);
    if (records.empty()) return DataFrame();
    std::vector<std::string> columns = std::move(records.front());
    // The header's strings were moved out, but its emptied record still stands first and would
    // become a data row.
    records.erase(records.begin());
    return DataFrame(std::move(columns), std::move(records));
}

namespace {

uint64_t textBytes(const std::string& text) {
    // Short texts live inside the string object itself.
    return sizeof(std::string) + (text.capacity() > 15 ? text.capacity() + 1 : 0);
}

uint64_t textsBytes(const std::vector<std::string>& texts) {
    // Counts just the spare slots; the used ones are counted by textBytes with each string.
    // Capacity 4 with 3 texts adds one slot here.
    uint64_t bytes = (texts.capacity() - texts.size()) * sizeof(std::string);
    for (const std::string& text : texts) bytes += textBytes(text);
    return bytes;
}

} // namespace

uint64_t DataFrame::storageBytes() const {
    uint64_t bytes = textsBytes(columns_) + rows_.capacity() * sizeof(Row);
    for (const Row& row : rows_) bytes += textsBytes(row);
    return bytes;
}

int64_t DataFrame::columnIndex(const std::string& name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i] == name) return int64_t(i);
    return -1;
}

std::vector<std::string> DataFrame::column(const std::string& name) const {
    std::vector<std::string> cells;
    int64_t index = columnIndex(name);
    if (index < 0) return cells;
    cells.reserve(rows_.size());
    for (const Row& row : rows_) {
        // A short row gives an empty cell rather than none, so the result keeps one entry per row
        // and its positions match row indexes.
        const std::string* cell = cellAt(row, size_t(index));
        cells.push_back(cell ? *cell : std::string());
    }
    return cells;
}

std::unordered_map<std::string, std::string> DataFrame::rowObject(uint64_t index) const {
    std::unordered_map<std::string, std::string> object;
    if (index >= rows_.size()) return object;
    const Row& row = rows_[index];
    // With a repeated column name the last cell wins here, whereas columnIndex finds the first.
    for (size_t i = 0; i < columns_.size() && i < row.size(); ++i) object[columns_[i]] = row[i];
    return object;
}

// The aggregates read only the cells that hold a number; empty cells, texts and "nan" are
// missing values and left out, as pandas leaves out missing values.
template <typename Visit> void DataFrame::forEachNumber(int64_t index, Visit visit) const {
    for (const Row& row : rows_) {
        const std::string* cell = cellAt(row, size_t(index));
        if (!cell) continue;
        auto number = cellNumber(*cell);
        // Infinities pass and take part in the results; a nan would turn a whole sum into nan.
        if (number && !std::isnan(*number)) visit(*number);
    }
}

double DataFrame::sum(const std::string& name) const {
    int64_t index = columnIndex(name);
    if (index < 0) return 0.0;
    double total = 0.0;
    forEachNumber(index, [&](double number) { total += number; });
    return total;
}

int64_t DataFrame::count(const std::string& name) const {
    int64_t index = columnIndex(name);
    if (index < 0) return 0;
    // Every cell that is there and not empty, a number or not: the mean alone keeps to numbers.
    int64_t counted = 0;
    for (const Row& row : rows_) {
        const std::string* cell = cellAt(row, size_t(index));
        // For the cells 4, x, nan, 6 and an empty one this counts 4, while the mean of the same
        // column is 10 / 2 = 5.
        if (cell && !cell->empty()) ++counted;
    }
    return counted;
}

double DataFrame::mean(const std::string& name) const {
    int64_t index = columnIndex(name);
    if (index < 0) return 0.0;
    int64_t counted = 0;
    double total = 0.0;
    forEachNumber(index, [&](double number) {
        total += number;
        ++counted;
    });
    // Without this test a column that has no numbers would divide zero by zero and give nan.
    return counted == 0 ? 0.0 : total / double(counted);
}

double DataFrame::extreme(const std::string& name, bool wantMin) const {
    int64_t index = columnIndex(name);
    if (index < 0) return 0.0;
    bool found = false;
    double best = 0.0;
    forEachNumber(index, [&](double number) {
        // The first number is taken whatever it is. Comparing it with the initial 0.0 would make
        // the minimum of 3 and 5 come out as 0.
        if (!found || (wantMin ? number < best : number > best)) best = number;
        found = true;
    });
    return best;
}

double DataFrame::min(const std::string& name) const { return extreme(name, true); }
double DataFrame::max(const std::string& name) const { return extreme(name, false); }

} // namespace vesk::stdlib
