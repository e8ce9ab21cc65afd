#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::stdlib {

// Writes JSON text from a stream of events (values, container starts and ends, member keys):
// compact when indent <= 0, else one element or member per line, indented by `indent` blanks
// per level; empty containers are written [] and {}. JsonWriter feeds it from a JsonValue,
// the encoding module straight from script values.
class JsonTextWriter {
public:
    JsonTextWriter(std::string& out, int indent) : out(out), indent(indent) {}

    void null() { beforeValue(); out += "null"; }
    void boolean(bool value) { beforeValue(); out += value ? "true" : "false"; }
    void number(double value) { beforeValue(); writeNumber(out, value); }
    void string(std::string_view text) { beforeValue(); writeString(out, text); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void beginObject() { open('{'); }
    // The key of the next member; its value follows as the next event.
    void key(std::string_view name);
    void endObject() { close('}'); }

    static void writeString(std::string& out, std::string_view text);
    // Integral values in the signed 64-bit range as integers, NaN and infinities as null, all
    // others with the shortest digits that read back as the same double.
    static void writeNumber(std::string& out, double number);

private:
    struct Level {
        int64_t count = 0;
        bool afterKey = false;
    };
    std::string& out;
    int indent;
    std::vector<Level> levels;

    void beforeValue();
    void open(char bracket);
    void close(char bracket);
    void newLine(size_t level);
};

} // namespace vesk::stdlib
