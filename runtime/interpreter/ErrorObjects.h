#pragma once

#include "runtime/interpreter/NameStrings.h"
#include "runtime/objects/FieldMap.h"
#include "runtime/values/Name.h"
#include "runtime/values/Value.h"

namespace vesk {

class Interpreter;

// The error objects of one interpreter (`Interpreter::createError`). An error holds its
// "message", "name" and "stack" from the start and gets its four methods only when something
// first looks past those (a method read or call, an iteration, a new field): most errors are
// caught and dropped with only their message read. A thrown string is kept as the message, and
// each name's string is shared.
class ErrorObjects final : public DeferredFields {
public:
    explicit ErrorObjects(Interpreter& interp) : interp(interp) {}
    ErrorObjects(const ErrorObjects&) = delete;
    ErrorObjects& operator=(const ErrorObjects&) = delete;

    // A new error of class `name` whose message is the string `message`.
    Value make(Value message, Name name);
    // The empty string, shared: the "stack" of an error made outside any call.
    Value emptyText();
    // Makes the methods of the error whose fields these are.
    void complete(FieldMap& fields) override;

private:
    Interpreter& interp;
    NameStrings names;
};

} // namespace vesk
