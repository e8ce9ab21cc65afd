#pragma once

#include "web/WebCompiler.h"

namespace vesk {

// The names bound inside a JavaScript block that the translation opens: they are forgotten when
// the block ends. `asValues` says whether the block's code runs while the component is made,
// and so reads the values its props had then.
struct WebCompiler::NameScope {
    NameScope(WebCompiler& compiler, bool asValues)
        : compiler(compiler), mark(compiler.boundNames.size()), savedAsValues(compiler.propsAsValues) {
        compiler.propsAsValues = asValues;
    }
    ~NameScope() {
        compiler.boundNames.resize(mark);
        compiler.propsAsValues = savedAsValues;
    }
    NameScope(const NameScope&) = delete;
    NameScope& operator=(const NameScope&) = delete;

    WebCompiler& compiler;
    size_t mark;
    bool savedAsValues;
};

} // namespace vesk
