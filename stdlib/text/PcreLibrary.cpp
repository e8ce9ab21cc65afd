/*
 * Opens the PCRE2 shared library at run time and binds each function the engine needs to a member
 * pointer. `loaded` is set last and only when every lookup succeeded, so callers must check
 * available() before calling through a pointer.
 */
#include "stdlib/text/PcreLibrary.h"

#include <dlfcn.h>

#include <type_traits>

namespace vesk::stdlib {

namespace {

// The 8-bit library's file name under its current ABI version.
constexpr const char* PCRE2_LIBRARY_FILE = "libpcre2-8.so.0";

} // namespace

// The static is built once even when threads race here. A failed load is kept as well: later calls
// get the same failure and do not try again.
const PcreLibrary& PcreLibrary::shared() {
    static const PcreLibrary instance(PCRE2_LIBRARY_FILE);
    return instance;
}

PcreLibrary::PcreLibrary(const char* fileName) {
    void* handle = dlopen(fileName, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null, which std::string must not be given, hence the test below.
        const char* detail = dlerror();
        reason = std::string("regular expressions need the PCRE2 library (") + fileName +
                 "), which could not be loaded" + (detail ? std::string(": ") + detail : std::string());
        return;
    }
    bool complete = true;
    // decltype(slot) is a reference, so it is stripped to get the pointer type to cast to. Only
    // the first missing name is reported, though the remaining lookups still run.
    auto find = [&](const char* name, auto& slot) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
        if (!slot && complete) {
            complete = false;
            reason = std::string("the PCRE2 library (") + fileName + ") lacks " + name;
        }
    };
    // dlsym needs the exported names with their _8 suffix, which pcre2.h otherwise adds by macro.
    // The cast checks no signature, so each name must be paired with its own slot.
    find("pcre2_compile_8", compile);
    find("pcre2_code_free_8", codeFree);
    find("pcre2_compile_context_create_8", compileContextCreate);
    find("pcre2_compile_context_free_8", compileContextFree);
    find("pcre2_set_newline_8", setNewline);
    find("pcre2_set_max_pattern_length_8", setMaxPatternLength);
    find("pcre2_get_error_message_8", getErrorMessage);
    find("pcre2_pattern_info_8", patternInfo);
    find("pcre2_jit_compile_8", jitCompile);
    find("pcre2_match_8", match);
    find("pcre2_match_data_create_8", matchDataCreate);
    find("pcre2_match_data_free_8", matchDataFree);
    find("pcre2_get_ovector_count_8", getOvectorCount);
    find("pcre2_get_ovector_pointer_8", getOvectorPointer);
    find("pcre2_match_context_create_8", matchContextCreate);
    find("pcre2_match_context_free_8", matchContextFree);
    find("pcre2_set_match_limit_8", setMatchLimit);
    find("pcre2_set_depth_limit_8", setDepthLimit);
    find("pcre2_set_heap_limit_8", setHeapLimit);
    find("pcre2_jit_stack_create_8", jitStackCreate);
    find("pcre2_jit_stack_assign_8", jitStackAssign);
    find("pcre2_jit_stack_free_8", jitStackFree);
    // The handle stays open for the life of the process, also when a function is missing:
    // nothing it holds is used then.
    loaded = complete;
}

} // namespace vesk::stdlib
