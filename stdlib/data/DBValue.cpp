/*
 * Renders a database cell as text according to its type code.
 */
#include "stdlib/data/DBValue.h"

#include <cstdio>

namespace vesk::stdlib {

std::string DBValue::toString() const {
    switch (type) {
    case Null: return "null";
    case Integer: return std::to_string(intValue);
    case Real: {
        // This call only measures: the length it returns leaves out the terminating NUL, hence the
        // extra byte that resize cuts off again.
        int length = std::snprintf(nullptr, 0, "%f", realValue);
        std::string text(size_t(length) + 1, '\0');
        std::snprintf(text.data(), text.size(), "%f", realValue);
        text.resize(size_t(length));
        return text;
    }
    case Text: return textValue;
    default: return std::string();
    }
}

} // namespace vesk::stdlib
