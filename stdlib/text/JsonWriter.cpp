/*
 * Turns a JsonValue tree into text by walking it in order and handing each token to a
 * JsonTextWriter built over the result string. Scalars go out at once; an array or object is
 * opened and pushed as a frame, which the loop resumes until its children run out and it can be
 * closed.
 */
#include "stdlib/text/JsonWriter.h"

#include <vector>

#include "stdlib/text/JsonTextWriter.h"

namespace vesk::stdlib {

void JsonWriter::writeString(std::string& out, const std::string& text) { JsonTextWriter::writeString(out, text); }

void JsonWriter::writeNumber(std::string& out, double number) { JsonTextWriter::writeNumber(out, number); }

std::string JsonWriter::write(const JsonValue& root, int indent) {
    std::string out;
    JsonTextWriter writer(out, indent);
    struct Frame {
        // Borrowed from the caller's tree, so `root` must stay unchanged until the walk ends.
        const JsonValue* container;
        size_t next; // index of the next element or member to write
    };
    std::vector<Frame> stack;
    auto emit = [&](const JsonValue& value) {
        switch (value.type) {
        case JsonType::Null: writer.null(); break;
        case JsonType::Bool: writer.boolean(value.boolValue); break;
        case JsonType::Number: writer.number(value.numberValue); break;
        case JsonType::String: writer.string(value.stringValue); break;
        case JsonType::Array:
            writer.beginArray();
            stack.push_back({&value, 0});
            break;
        case JsonType::Object:
            writer.beginObject();
            stack.push_back({&value, 0});
            break;
        }
    };
    emit(root);
    // For [1,[]] the outer frame writes 1, then opens and pushes the inner array; that has 0 of 0
    // elements left and closes at once, after which the outer frame stands at 2 of 2 and closes
    // too.
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const JsonValue& container = *frame.container;
        if (container.type == JsonType::Array) {
            if (frame.next == container.arrayValue.size()) {
                writer.endArray();
                stack.pop_back();
            } else {
                emit(container.arrayValue[frame.next++]); // may grow the stack: `frame` is not used after
            }
        } else if (frame.next == container.objectValue.size()) {
            writer.endObject();
            stack.pop_back();
        } else {
            // `next` moves on before emit, which may reallocate the stack; `member` refers into
            // the tree and stays valid.
            const auto& member = container.objectValue[frame.next++];
            writer.key(member.first);
            emit(member.second);
        }
    }
    return out;
}

} // namespace vesk::stdlib
