#include "editor/protocol/MessageParsing.h"

#include "editor/protocol/BoundedTreeBuilder.h"
#include "stdlib/text/Encoding.h"

namespace vesk::editor {

stdlib::JsonValue parseMessage(const std::string& body, bool& tooLarge) {
    BoundedTreeBuilder builder(MAX_MESSAGE_VALUES);
    stdlib::JsonValue message = stdlib::Encoding::jsonRead(body, builder, nullptr, stdlib::JsonValue());
    tooLarge = builder.cut();
    return message;
}

} // namespace vesk::editor
