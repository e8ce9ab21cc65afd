#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk::stdlib {

// One database cell. Members that the type does not select hold 0, 0.0 or "".
struct DBValue {
    enum Type : int32_t { Null = 0, Integer = 1, Real = 2, Text = 3 };

    int32_t type = Null;
    int64_t intValue = 0;
    double realValue = 0.0;
    std::string textValue;

    static DBValue integer(int64_t value) {
        DBValue v;
        v.type = Integer;
        v.intValue = value;
        return v;
    }
    static DBValue real(double value) {
        DBValue v;
        v.type = Real;
        v.realValue = value;
        return v;
    }
    static DBValue text(std::string value) {
        DBValue v;
        v.type = Text;
        v.textValue = std::move(value);
        return v;
    }

    // "null", the integer in decimal, the real as "%f", the text itself; "" for unknown codes.
    std::string toString() const;
};

// One result row: column name to cell, no column order.
using DBRow = std::unordered_map<std::string, DBValue>;

} // namespace vesk::stdlib
