#include "editor/protocol/MessageParsing.h"

#include <string_view>

#include "editor/protocol/BoundedTreeBuilder.h"
#include "stdlib/text/Encoding.h"

namespace vesk::editor {

namespace {

using stdlib::JsonValue;

// Reads the members of a top-level object without descending into arrays and objects, which
// are stepped over by counting brackets: no recursion, whatever their depth.
class ShallowObjectReader {
public:
    explicit ShallowObjectReader(std::string_view text) : text(text) {}

    JsonValue read() {
        skipBlanks();
        if (!take('{'))
            return JsonValue();
        JsonValue object = JsonValue::makeObject({});
        skipBlanks();
        if (take('}'))
            return object;
        while (position < text.size()) {
            skipBlanks();
            std::string_view keyText = stringExtent();
            if (keyText.empty())
                break;
            JsonValue key = scalar(keyText);
            skipBlanks();
            if (!take(':'))
                break;
            skipBlanks();
            JsonValue value;
            if (position < text.size() && (text[position] == '[' || text[position] == '{'))
                skipContainer();
            else
                value = scalar(valueExtent());
            if (key.type == stdlib::JsonType::String)
                object.objectValue.emplace_back(std::move(key.stringValue), std::move(value));
            skipBlanks();
            if (!take(','))
                break;
        }
        return object;
    }

private:
    std::string_view text;
    size_t position = 0;

    void skipBlanks() {
        while (position < text.size() && (text[position] == ' ' || text[position] == '\t' || text[position] == '\n' ||
                                          text[position] == '\r'))
            ++position;
    }

    bool take(char c) {
        if (position >= text.size() || text[position] != c)
            return false;
        ++position;
        return true;
    }

    // The string starting at the position, quotes included; empty when there is none.
    std::string_view stringExtent() {
        size_t start = position;
        if (!take('"'))
            return {};
        while (position < text.size() && text[position] != '"')
            position += text[position] == '\\' ? 2 : 1;
        if (position >= text.size()) {
            position = text.size();
            return {};
        }
        ++position;
        return text.substr(start, position - start);
    }

    std::string_view valueExtent() {
        if (position < text.size() && text[position] == '"')
            return stringExtent();
        size_t start = position;
        while (position < text.size() && text[position] != ',' && text[position] != '}' && text[position] != ']' &&
               text[position] != ' ' && text[position] != '\t' && text[position] != '\n' && text[position] != '\r')
            ++position;
        return text.substr(start, position - start);
    }

    void skipContainer() {
        size_t open = 0;
        while (position < text.size()) {
            char c = text[position];
            if (c == '"') {
                if (stringExtent().empty())
                    return;
                continue;
            }
            ++position;
            if (c == '[' || c == '{')
                ++open;
            else if ((c == ']' || c == '}') && --open == 0)
                return;
        }
    }

    static JsonValue scalar(std::string_view extent) {
        stdlib::JsonTreeBuilder builder;
        return stdlib::Encoding::jsonRead(std::string(extent), builder, nullptr, JsonValue());
    }
};

} // namespace

JsonValue parseMessage(const std::string& body, MessageFault& fault) {
    BoundedTreeBuilder builder(MAX_MESSAGE_VALUES);
    std::string error;
    JsonValue message = stdlib::Encoding::jsonRead(body, builder, &error, JsonValue());
    fault = builder.cut() ? MessageFault::TooManyValues : MessageFault::None;
    if (error == stdlib::JsonReader<BoundedTreeBuilder>::TOO_DEEP) {
        fault = MessageFault::TooDeep;
        return ShallowObjectReader(body).read();
    }
    return message;
}

std::string describeFault(MessageFault fault, const std::string& noun) {
    switch (fault) {
    case MessageFault::TooManyValues:
        return "the " + noun + " holds more than " + std::to_string(MAX_MESSAGE_VALUES) + " JSON values";
    case MessageFault::TooDeep:
        return "the " + noun + " is nested deeper than " +
               std::to_string(stdlib::JsonReader<BoundedTreeBuilder>::MAX_DEPTH) + " levels";
    case MessageFault::None:
        break;
    }
    return {};
}

} // namespace vesk::editor
