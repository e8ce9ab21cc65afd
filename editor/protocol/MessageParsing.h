#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "stdlib/text/JsonValue.h"

namespace vesk::editor {

// No message of an editor needs more values than this; a body of more is cut (see
// BoundedTreeBuilder) and refused, which bounds the memory of one parsed message.
constexpr size_t MAX_MESSAGE_VALUES = size_t(1) << 18;

// What kept a message body from being read whole.
enum class MessageFault {
    None,
    TooManyValues, // more than MAX_MESSAGE_VALUES values below the top level
    TooDeep,       // arrays and objects nested deeper than the JSON reader goes
};

// The JSON value of one message body, read as the servers read every body: null for text
// that is not JSON, the value alone when other text follows it. With a fault the value holds
// what could still be read of the top-level object, so that the message can be answered: with
// TooManyValues its top-level members in part, with TooDeep its top-level members whose
// values are no array or object (those read as null), or null when the top level is no object.
stdlib::JsonValue parseMessage(const std::string& body, MessageFault& fault);

// The text of the first member named `key` of the object in `body`, exactly as the sender
// wrote it (escapes and all); nothing when there is no such member. Arrays and objects are
// stepped over without recursion, so any depth is read.
std::optional<std::string> memberText(const std::string& body, std::string_view key);

// The refusal of a message with `fault`, naming it by `noun` ("message", "request").
std::string describeFault(MessageFault fault, const std::string& noun);

} // namespace vesk::editor
