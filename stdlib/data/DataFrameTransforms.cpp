/*
 * Derives new frames from a frame and renders frames as text. The transforms work on copies or on
 * freshly collected rows, so the source frame stays as it was and can be shared by several
 * results. Filtering and sorting both read cells as numbers through CellNumber.h and fall back to
 * text. Short rows are read through cellOrEmpty, which makes a missing cell look like an empty
 * one. The summary takes its figures from the frame's own aggregates.
 */
#include "stdlib/data/DataFrame.h"

#include "stdlib/data/CellNumber.h"
#include "stdlib/data/Csv.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace vesk::stdlib {

namespace {

const std::string& cellOrEmpty(const DataFrame::Row& row, size_t index) {
    // Static, because a reference is returned and must outlive the call.
    static const std::string empty;
    return index < row.size() ? row[index] : empty;
}

std::string fixed2(double value) {
    char buffer[64];
    int length = std::snprintf(buffer, sizeof buffer, "%.2f", value);
    if (length < 0) return std::string();
    // Strictly less, because the length leaves out the terminating NUL: 63 characters fit in the
    // buffer, 64 do not. A value such as 1e300 has over 300 digits and takes the second, sized
    // pass.
    if (size_t(length) < sizeof buffer) return std::string(buffer, size_t(length));
    std::string big(size_t(length) + 1, '\0');
    std::snprintf(big.data(), big.size(), "%.2f", value);
    big.resize(size_t(length));
    return big;
}

// The comparison of filter: numbers when both sides are numeric, else the texts.
bool keeps(const std::string& cell, const std::string& op, const std::string& value,
           const std::optional<double>& target) {
    // Handled before the numeric branch, so it searches the text even when both sides are numbers:
    // the cell 10 contains 1.
    if (op == "contains") return value.empty() || cell.find(value) != std::string::npos;
    if (target) {
        // As numbers 10 is greater than 9 and 1.0 equals 1; as texts neither would hold.
        if (auto number = cellNumber(cell)) {
            double left = *number, right = *target;
            if (op == "==") return left == right;
            if (op == "!=") return left != right;
            if (op == ">=") return left >= right;
            if (op == "<=") return left <= right;
            if (op == ">") return left > right;
            if (op == "<") return left < right;
            return false;
        }
    }
    // Also reached when the value is a number but the cell is not. An empty cell sorts before any
    // non-empty text, so it passes "<" against 5.
    int order = cell.compare(value);
    if (op == "==") return order == 0;
    if (op == "!=") return order != 0;
    if (op == ">=") return order >= 0;
    if (op == "<=") return order <= 0;
    if (op == ">") return order > 0;
    if (op == "<") return order < 0;
    return false;
}

} // namespace

// The result follows the order of `names`, not of the frame. Unknown names are skipped, and a name
// given twice gives its column twice. Rows come out exactly as wide as the chosen columns, with
// short ones padded by empty cells.
DataFrame DataFrame::select(const std::vector<std::string>& names) const {
    std::vector<std::string> chosenNames;
    std::vector<size_t> chosen;
    for (const std::string& name : names) {
        int64_t index = columnIndex(name);
        if (index < 0) continue;
        chosenNames.push_back(name);
        chosen.push_back(size_t(index));
    }
    std::vector<Row> rows;
    rows.reserve(rows_.size());
    for (const Row& row : rows_) {
        Row picked;
        picked.reserve(chosen.size());
        for (size_t index : chosen) picked.push_back(cellOrEmpty(row, index));
        rows.push_back(std::move(picked));
    }
    return DataFrame(std::move(chosenNames), std::move(rows));
}

DataFrame DataFrame::drop(const std::string& name) const {
    int64_t index = columnIndex(name);
    if (index < 0) return *this;
    DataFrame copy = *this;
    copy.columns_.erase(copy.columns_.begin() + index);
    // Rows too short to have this cell stay unchanged.
    for (Row& row : copy.rows_)
        if (size_t(index) < row.size()) row.erase(row.begin() + index);
    return copy;
}

DataFrame DataFrame::head(uint64_t n) const {
    // Limiting n to the row count first keeps the iterator arithmetic in range for any n; 0 gives
    // a frame with columns but no rows.
    size_t count = size_t(std::min<uint64_t>(n, rows_.size()));
    return DataFrame(columns_, std::vector<Row>(rows_.begin(), rows_.begin() + std::ptrdiff_t(count)));
}

DataFrame DataFrame::tail(uint64_t n) const {
    size_t count = size_t(std::min<uint64_t>(n, rows_.size()));
    return DataFrame(columns_, std::vector<Row>(rows_.end() - std::ptrdiff_t(count), rows_.end()));
}

DataFrame DataFrame::renameColumn(const std::string& oldName, const std::string& newName) const {
    DataFrame copy = *this;
    int64_t index = columnIndex(oldName);
    // With repeated names just the first match is renamed.
    if (index >= 0) copy.columns_[size_t(index)] = newName;
    return copy;
}

DataFrame DataFrame::addColumn(const std::string& name, const std::vector<std::string>& values) const {
    DataFrame copy = *this;
    copy.columns_.push_back(name);
    // Missing values become empty cells, and values beyond the last row are ignored.
    for (size_t i = 0; i < copy.rows_.size(); ++i) copy.rows_[i].push_back(i < values.size() ? values[i] : std::string());
    return copy;
}

DataFrame DataFrame::sortBy(const std::string& name, bool ascending) const {
    int64_t index = columnIndex(name);
    if (index < 0) return *this;
    // Each cell is converted once; rows are then ordered by (rank, number or text) and copied
    // in that order. The order is total, so any mix of cells sorts.
    std::vector<CellKey> keys;
    keys.reserve(rows_.size());
    for (const Row& row : rows_) keys.push_back(CellKey::of(cellOrEmpty(row, size_t(index))));
    // Row indexes are sorted instead of rows, so keys and rows stay in place and the comparison
    // can look both up by index.
    std::vector<size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), size_t(0));
    auto less = [&](size_t a, size_t b) {
        const CellKey& ka = keys[a];
        const CellKey& kb = keys[b];
        // Rank decides first, which also keeps nan out of the number comparison, where it would
        // break the strict ordering that stable_sort requires. The cells 10, empty, x, 9 sort as
        // empty, 9, 10, x.
        if (ka.rank != kb.rank) return ka.rank < kb.rank;
        if (ka.rank == CellKey::Number) return ka.number < kb.number;
        if (ka.rank == CellKey::Text) return cellOrEmpty(rows_[a], size_t(index)) < cellOrEmpty(rows_[b], size_t(index));
        return false;
    };
    // Descending order swaps the arguments rather than reversing the result, so rows with equal
    // keys keep their original order in both directions.
    if (ascending) std::stable_sort(order.begin(), order.end(), less);
    else std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return less(b, a); });
    std::vector<Row> rows;
    rows.reserve(rows_.size());
    for (size_t i : order) rows.push_back(rows_[i]);
    return DataFrame(columns_, std::move(rows));
}

DataFrame DataFrame::filter(const std::string& name, const std::string& op, const std::string& value) const {
    int64_t index = columnIndex(name);
    if (index < 0) return *this;
    // Converted once for all rows; it stays empty when the value is not a number, and keeps then
    // compares texts.
    std::optional<double> target = cellNumber(value);
    std::vector<Row> rows;
    for (const Row& row : rows_)
        if (keeps(cellOrEmpty(row, size_t(index)), op, value, target)) rows.push_back(row);
    return DataFrame(columns_, std::move(rows));
}

std::string DataFrame::describe() const {
    std::string out = "=== DataFrame Summary (" + std::to_string(rows_.size()) + " rows, " +
                      std::to_string(columns_.size()) + " columns) ===\n";
    for (const std::string& name : columns_) {
        // Each figure scans the column again. A column without numbers shows 0.00 for all three,
        // whatever its count.
        out += "  [" + name + "] count: " + std::to_string(count(name)) + ", mean: " + fixed2(mean(name)) +
               ", min: " + fixed2(min(name)) + ", max: " + fixed2(max(name)) + "\n";
    }
    return out;
}

std::string DataFrame::toString() const {
    if (columns_.empty()) return "[Empty DataFrame]";
    // At most ten rows are printed, and just these set the widths, so a long cell further down
    // does not widen the table.
    size_t shown = std::min<size_t>(rows_.size(), 10);
    std::vector<size_t> widths(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c) {
        widths[c] = columns_[c].size();
        for (size_t r = 0; r < shown; ++r) widths[c] = std::max(widths[c], cellOrEmpty(rows_[r], c).size());
    }
    auto appendLine = [&](auto cellOf) {
        std::string line = "|";
        for (size_t c = 0; c < columns_.size(); ++c) {
            const std::string& text = cellOf(c);
            line += ' ';
            line += text;
            // The subtraction is unsigned and would wrap if a text were wider than its column. It
            // cannot be, because the widths were taken from the header and the same shown rows.
            line.append(widths[c] - text.size(), ' ');
            line += " |";
        }
        return line + "\n";
    };
    std::string out = appendLine([&](size_t c) -> const std::string& { return columns_[c]; });
    out += "|";
    // The two extra dashes match the blanks on both sides of a cell.
    for (size_t width : widths) out += std::string(width + 2, '-') + "|";
    out += "\n";
    for (size_t r = 0; r < shown; ++r)
        out += appendLine([&](size_t c) -> const std::string& { return cellOrEmpty(rows_[r], c); });
    if (rows_.size() > shown) out += "... (" + std::to_string(rows_.size() - shown) + " more rows) ...\n";
    out += "[" + std::to_string(rows_.size()) + " rows x " + std::to_string(columns_.size()) + " columns]";
    return out;
}

std::string DataFrame::toCSV(char delimiter) const {
    std::string out;
    CSV::appendRecord(out, columns_, delimiter);
    // Rows are written at their own length, neither padded nor cut to the header.
    for (const Row& row : rows_) CSV::appendRecord(out, row, delimiter);
    return out;
}

} // namespace vesk::stdlib
