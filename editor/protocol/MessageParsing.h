#pragma once

#include <cstddef>
#include <string>

#include "stdlib/text/JsonValue.h"

namespace vesk::editor {

// No message of an editor needs more values than this; a body of more is cut (see
// BoundedTreeBuilder) and refused, which bounds the memory of one parsed message.
constexpr size_t MAX_MESSAGE_VALUES = size_t(1) << 18;

// The JSON value of one message body, read as the servers read every body: null for text
// that is not JSON, the value alone when other text follows it. `tooLarge` tells whether the
// body held more than MAX_MESSAGE_VALUES values below its top level, in which case the value
// keeps its top-level members only in part.
stdlib::JsonValue parseMessage(const std::string& body, bool& tooLarge);

} // namespace vesk::editor
