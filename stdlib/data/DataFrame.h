#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk::stdlib {

// A table whose cells are all text: column names and rows, never changed once made. Rows may
// be shorter or longer than the column list; every operation says how it treats that. Queries
// return copies and transforms return new frames.
class DataFrame {
public:
    using Row = std::vector<std::string>;

    DataFrame() = default;
    DataFrame(std::vector<std::string> columns, std::vector<Row> rows)
        : columns_(std::move(columns)), rows_(std::move(rows)) {}

    static DataFrame fromRows(const std::vector<Row>& rows, const std::vector<std::string>& columns);
    // `source` names an existing file-system entry: that file read as CSV (CSV::read, which
    // may throw FileRefused); otherwise `source` is the CSV text. The first record names the
    // columns.
    static DataFrame fromCSV(const std::string& source, char delimiter);

    const std::vector<std::string>& columns() const { return columns_; }
    const std::vector<Row>& rows() const { return rows_; }
    size_t rowCount() const { return rows_.size(); }
    size_t columnCount() const { return columns_.size(); }
    // The heap bytes the frame holds, near enough to weigh it against other garbage.
    uint64_t storageBytes() const;

    // First column of that name, or -1.
    int64_t columnIndex(const std::string& name) const;
    bool hasColumn(const std::string& name) const { return columnIndex(name) >= 0; }
    std::vector<std::string> column(const std::string& name) const;
    Row row(uint64_t index) const { return index < rows_.size() ? rows_[index] : Row(); }
    std::unordered_map<std::string, std::string> rowObject(uint64_t index) const;

    // Column aggregates over the cells that hold a number (not empty, no text, not "nan"). An
    // unknown column, or one without a number, gives 0. `count` is how many cells of the
    // column are there and not empty, numbers or not.
    double sum(const std::string& name) const;
    double mean(const std::string& name) const;
    double min(const std::string& name) const;
    double max(const std::string& name) const;
    int64_t count(const std::string& name) const;

    // Transforms: each returns a new frame; an unknown column name gives a copy.
    DataFrame select(const std::vector<std::string>& names) const;
    DataFrame drop(const std::string& name) const;
    DataFrame head(uint64_t n) const;
    DataFrame tail(uint64_t n) const;
    DataFrame renameColumn(const std::string& oldName, const std::string& newName) const;
    DataFrame addColumn(const std::string& name, const std::vector<std::string>& values) const;
    DataFrame sortBy(const std::string& name, bool ascending) const;
    // Operators "==", "!=", ">=", "<=", ">", "<" and "contains"; any other keeps no row.
    DataFrame filter(const std::string& name, const std::string& op, const std::string& value) const;

    std::string describe() const;
    std::string toString() const;
    std::string toCSV(char delimiter) const;

private:
    // The cell of `row` at column `index`, or null when the row is too short.
    static const std::string* cellAt(const Row& row, size_t index) {
        return index < row.size() ? &row[index] : nullptr;
    }
    // Calls visit(number) for each numeric cell of the column, in row order.
    template <typename Visit> void forEachNumber(int64_t index, Visit visit) const;
    double extreme(const std::string& name, bool wantMin) const;

    std::vector<std::string> columns_;
    std::vector<Row> rows_;
};

} // namespace vesk::stdlib
