/*
 * Turns a message body into a JSON tree and still recovers its top-level members when it is nested
 * too deep. parseMessage first runs the full reader with a bounded builder, and scans the body
 * again with ShallowObjectReader only if that reader reports excessive depth. memberText uses the
 * shallow reader directly, because it needs the sender's own text and not a parsed value. Both
 * shallow reads share eachMember, which moves one cursor through the text and leaves the decoding
 * of keys and scalars to the JSON reader.
 */
#include "editor/protocol/MessageParsing.h"

#include <optional>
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
        JsonValue object = JsonValue::makeObject({});
        bool isObject = eachMember([&](std::string& key, std::string_view extent, bool container) {
            // Arrays and objects are entered as null, so their keys remain visible without their
            // contents.
            object.objectValue.emplace_back(std::move(key), container ? JsonValue() : scalar(extent));
            return true;
        });
        return isObject ? object : JsonValue();
    }

    // The text of the first member named `key`, exactly as it stands in the body.
    std::optional<std::string_view> memberText(std::string_view key) {
        std::optional<std::string_view> found;
        eachMember([&](const std::string& name, std::string_view extent, bool) {
            if (name != key)
                return true;
            // A first match without a usable value leaves the result empty, and the search ends
            // there; a later duplicate is not consulted.
            if (!extent.empty())
                found = extent;
            return false;
        });
        return found;
    }

private:
    std::string_view text;
    // The cursor only moves forward and is not reset, so one reader serves a single pass; the
    // callers below make a new one each time.
    size_t position = 0;

    // Hands each member of the top-level object to `visit` (its key, the extent of its value,
    // whether that value is an array or object) until `visit` answers false. False when the
    // text is no object.
    template <typename Visit> bool eachMember(Visit visit) {
        skipBlanks();
        if (!take('{'))
            return false;
        skipBlanks();
        if (take('}'))
            return true;
        // Text that breaks the expected pattern ends the loop without an error, so the members
        // visited so far are kept. In {"id":7,"x" the id is still delivered, and the missing colon
        // stops the scan.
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
            size_t start = position;
            bool container = position < text.size() && (text[position] == '[' || text[position] == '{');
            std::string_view extent; // empty for a string without its end
            if (container) {
                skipContainer();
                extent = text.substr(start, position - start);
            } else {
                extent = valueExtent();
            }
            // The key was decoded, so a name written with escapes matches its plain form; a key
            // that does not decode to a string is passed over.
            if (key.type == stdlib::JsonType::String && !visit(key.stringValue, extent, container))
                return true;
            skipBlanks();
            if (!take(','))
                break;
        }
        return true;
    }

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
        // A backslash takes the next byte with it, so an escaped quote does not end the string.
        // The step of two can pass the end of the text, which is why the position is set back to
        // the size below.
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
        // Finds only where the value stops and does not check it; a missing value, as in
        // {"a":,"b":1}, gives an empty extent.
        while (position < text.size() && text[position] != ',' && text[position] != '}' && text[position] != ']' &&
               text[position] != ' ' && text[position] != '\t' && text[position] != '\n' && text[position] != '\r')
            ++position;
        return text.substr(start, position - start);
    }

    void skipContainer() {
        size_t open = 0;
        while (position < text.size()) {
            char c = text[position];
            // Strings are stepped over whole, so brackets inside them do not count: in [1,"]",[2]]
            // the depth goes 1, 2, 1, 0 and the scan ends after the last bracket. The two kinds of
            // bracket share one counter and are not matched against each other.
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
    // Excessive depth takes precedence over a cut tree, and the partly built message is dropped in
    // favour of the shallow one.
    if (error == stdlib::JsonReader<BoundedTreeBuilder>::TOO_DEEP) {
        fault = MessageFault::TooDeep;
        return ShallowObjectReader(body).read();
    }
    return message;
}

std::optional<std::string> memberText(const std::string& body, std::string_view key) {
    std::optional<std::string_view> found = ShallowObjectReader(body).memberText(key);
    if (!found)
        return std::nullopt;
    // The view found points into `body`, so the text is copied to let the result outlive it.
    return std::string(*found);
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
    // Without a fault the description is empty.
    return {};
}

} // namespace vesk::editor
