#pragma once

#include "frontend/SourceLocation.h"
#include "runtime/values/Name.h"

#include <cstdint>

namespace vesk {

// One call in progress. Names and paths are interned, so pushing a frame copies no text.
class Environment;

struct StackFrame {
    StackFrame() = default;
    // Built in place by emplace_back: no temporary frame is copied.
    StackFrame(Name functionName, FilePath fileName, uint32_t line, uint32_t column, Environment* callerScope = nullptr)
        : functionName(functionName), fileName(fileName), line(line), column(column), callerScope(callerScope) {}

    Name functionName;
    FilePath fileName;
    uint32_t line = 0; // 32 bits keep a frame at 32 bytes
    uint32_t column = 0;
    // The scope the caller was running in, kept reachable while the call lasts (script calls).
    Environment* callerScope = nullptr;
};

} // namespace vesk
