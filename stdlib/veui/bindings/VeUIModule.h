#pragma once

#include "runtime/values/Name.h"
#include "runtime/values/Value.h"

namespace vesk {

class Interpreter;
class NativeHolderBase;

// Binds the veui module object globally as "veui" and teaches member access the methods of
// the toolkit's handles.
void initVeUIModule(Interpreter& interp);
// A new bound method for a member of a toolkit handle; null for any other name or holder.
Value getVeUIMember(Interpreter& interp, NativeHolderBase& holder, Name member);

} // namespace vesk
