#pragma once

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

#include <string>

namespace vesk::stdlib {

// The PCRE2 functions the regex engine calls, loaded from the shared library on the first
// regular expression rather than at every start of the program. A missing or unusable library
// leaves `available()` false and says why in `failure()`.
class PcreLibrary {
public:
    // The process-wide instance, loaded once (thread-safe) on first use.
    static const PcreLibrary& shared();

    // Loads the named library file; the handle stays open for the life of the process.
    explicit PcreLibrary(const char* fileName);
    PcreLibrary(const PcreLibrary&) = delete;
    PcreLibrary& operator=(const PcreLibrary&) = delete;

    bool available() const { return loaded; }
    const std::string& failure() const { return reason; }

    decltype(&pcre2_compile) compile = nullptr;
    decltype(&pcre2_code_free) codeFree = nullptr;
    decltype(&pcre2_compile_context_create) compileContextCreate = nullptr;
    decltype(&pcre2_compile_context_free) compileContextFree = nullptr;
    decltype(&pcre2_set_newline) setNewline = nullptr;
    decltype(&pcre2_set_max_pattern_length) setMaxPatternLength = nullptr;
    decltype(&pcre2_get_error_message) getErrorMessage = nullptr;
    decltype(&pcre2_pattern_info) patternInfo = nullptr;
    decltype(&pcre2_jit_compile) jitCompile = nullptr;
    decltype(&pcre2_match) match = nullptr;
    decltype(&pcre2_match_data_create) matchDataCreate = nullptr;
    decltype(&pcre2_match_data_free) matchDataFree = nullptr;
    decltype(&pcre2_get_ovector_count) getOvectorCount = nullptr;
    decltype(&pcre2_get_ovector_pointer) getOvectorPointer = nullptr;
    decltype(&pcre2_match_context_create) matchContextCreate = nullptr;
    decltype(&pcre2_match_context_free) matchContextFree = nullptr;
    decltype(&pcre2_set_match_limit) setMatchLimit = nullptr;
    decltype(&pcre2_set_depth_limit) setDepthLimit = nullptr;
    decltype(&pcre2_set_heap_limit) setHeapLimit = nullptr;
    decltype(&pcre2_jit_stack_create) jitStackCreate = nullptr;
    decltype(&pcre2_jit_stack_assign) jitStackAssign = nullptr;
    decltype(&pcre2_jit_stack_free) jitStackFree = nullptr;

private:
    bool loaded = false;
    std::string reason;
};

} // namespace vesk::stdlib
