#pragma once

#include "runtime/objects/NativeHolder.h"
#include "runtime/values/Name.h"
#include "runtime/values/Value.h"

namespace vesk {

class Interpreter;

// Members of bare native holders (the toolkit's handles, which scripts get without a script
// object around them). A library registers a lookup once; every member access whose receiver
// is a holder asks the lookups in turn, and the first value that is not null is the member.
// A holder no lookup knows has no members: its members read as null.
using HolderMemberLookup = Value (*)(Interpreter& interp, NativeHolderBase& holder, Name member);

void addHolderMemberLookup(HolderMemberLookup lookup);
Value holderMember(Interpreter& interp, NativeHolderBase& holder, Name member);

} // namespace vesk
