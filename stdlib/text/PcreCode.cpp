#include "stdlib/text/PcreCode.h"

#include "stdlib/text/PcreLibrary.h"

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace vesk::stdlib {

namespace {

// The JIT starts on a small stack of its own; a subject that needs more (a repetition that
// may have to backtrack into each of a million iterations) is retried once on a stack sized
// from the subject.
constexpr size_t SMALL_JIT_STACK = size_t(1) << 20;
constexpr size_t JIT_STACK_PER_BYTE = 256;
constexpr size_t MAX_JIT_STACK = size_t(4) << 30;
// Backtracking steps allowed per search: enough for linear work over any subject, small
// enough that exponential patterns give up within about a second. The retry allows ten times
// as many, and the interpreter's depth and backtracking memory (in KiB) up to half the
// machine's memory.
constexpr uint64_t BASE_MATCH_LIMIT = 10'000'000;
constexpr uint64_t MATCH_LIMIT_PER_BYTE = 64;
constexpr uint64_t RETRY_FACTOR = 10;
constexpr uint64_t BASE_HEAP_LIMIT_KIB = 64 * 1024;
constexpr uint64_t MAX_HEAP_LIMIT_KIB = 4 * 1024 * 1024;

uint64_t retryHeapLimitKib() {
    static const uint64_t limit = [] {
        long pages = sysconf(_SC_PHYS_PAGES);
        long pageSize = sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0) return MAX_HEAP_LIMIT_KIB;
        return std::max<uint64_t>(MAX_HEAP_LIMIT_KIB, uint64_t(pages) / 2 * uint64_t(pageSize) / 1024);
    }();
    return limit;
}

bool outOfLimits(int rc) {
    return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
           rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_NOMEMORY;
}

// Per-thread matching state, reused by every search of that thread.
class Scratch {
public:
    // Only a thread that searched holds anything, and it searched with the loaded library.
    ~Scratch() {
        const PcreLibrary& pcre = PcreLibrary::shared();
        if (data) pcre.matchDataFree(data);
        if (context) pcre.matchContextFree(context);
        if (smallStack) pcre.jitStackFree(smallStack);
    }

    pcre2_match_data* matchData(const PcreLibrary& pcre, uint32_t pairs) {
        if (!data || pcre.getOvectorCount(data) < pairs) {
            if (data) pcre.matchDataFree(data);
            data = pcre.matchDataCreate(std::max<uint32_t>(pairs, 16), nullptr);
        }
        return data;
    }

    // The context with the limits for a subject of this size (`generous` for the retry), on
    // the small JIT stack.
    pcre2_match_context* matchContext(const PcreLibrary& pcre, size_t subjectSize, bool generous) {
        if (!context) context = pcre.matchContextCreate(nullptr);
        if (!context) return nullptr;
        uint64_t steps = BASE_MATCH_LIMIT + MATCH_LIMIT_PER_BYTE * subjectSize;
        uint64_t heap = std::min<uint64_t>(BASE_HEAP_LIMIT_KIB + subjectSize / 4, MAX_HEAP_LIMIT_KIB);
        uint64_t depth = steps;
        if (generous) {
            steps *= RETRY_FACTOR;
            heap = retryHeapLimitKib();
            depth = UINT32_MAX;
        }
        pcre.setMatchLimit(context, static_cast<uint32_t>(std::min<uint64_t>(steps, UINT32_MAX)));
        pcre.setDepthLimit(context, static_cast<uint32_t>(std::min<uint64_t>(depth, UINT32_MAX)));
        pcre.setHeapLimit(context, static_cast<uint32_t>(std::min<uint64_t>(heap, UINT32_MAX)));
        if (!smallStack) smallStack = pcre.jitStackCreate(32 * 1024, SMALL_JIT_STACK, nullptr);
        pcre.jitStackAssign(context, nullptr, smallStack);
        return context;
    }

private:
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* smallStack = nullptr;
};

thread_local Scratch scratch;

} // namespace

PcreCode::PcreCode(std::string_view pattern, uint32_t options, bool jit) {
    const PcreLibrary& pcre = PcreLibrary::shared();
    if (!pcre.available()) {
        message = pcre.failure();
        return;
    }
    pcre2_compile_context* context = pcre.compileContextCreate(nullptr);
    if (!context) {
        message = "out of memory";
        return;
    }
    // ECMAScript's line terminators for ".": both CR and LF.
    pcre.setNewline(context, PCRE2_NEWLINE_ANYCRLF);
    pcre.setMaxPatternLength(context, MAX_PATTERN_LENGTH);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    code = pcre.compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &errorCode,
                         &errorOffset, context);
    pcre.compileContextFree(context);
    if (!code) {
        PCRE2_UCHAR buffer[256];
        int length = pcre.getErrorMessage(errorCode, buffer, sizeof buffer);
        message = length > 0 ? std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(length))
                             : std::string("invalid pattern");
        return;
    }
    pcre.patternInfo(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    uint32_t lastType = 0;
    uint32_t lastUnit = 0;
    if (pcre.patternInfo(code, PCRE2_INFO_LASTCODETYPE, &lastType) == 0 && lastType == 1 &&
        pcre.patternInfo(code, PCRE2_INFO_LASTCODEUNIT, &lastUnit) == 0 && lastUnit < 256) {
        requiredByte = static_cast<int>(lastUnit);
        requiredOtherCase = requiredByte;
        if (options & PCRE2_CASELESS) {
            if (requiredByte >= 'a' && requiredByte <= 'z') requiredOtherCase = requiredByte - 'a' + 'A';
            else if (requiredByte >= 'A' && requiredByte <= 'Z') requiredOtherCase = requiredByte - 'A' + 'a';
        }
    }
    // Without JIT (an unsupported platform, or a pattern it refuses) the interpreter runs.
    jitted = jit && pcre.jitCompile(code, PCRE2_JIT_COMPLETE) == 0;
}

PcreCode::~PcreCode() {
    if (code) PcreLibrary::shared().codeFree(code);
}

int PcreCode::search(std::string_view subject, size_t start, uint32_t options, Spans& spans) const {
    if (!code || start > subject.size()) return 0;
    if (requiredByte >= 0) {
        const void* rest = subject.data() + start;
        size_t size = subject.size() - start;
        if (!std::memchr(rest, requiredByte, size) &&
            (requiredOtherCase == requiredByte || !std::memchr(rest, requiredOtherCase, size)))
            return 0;
    }
    const PcreLibrary& pcre = PcreLibrary::shared();
    pcre2_match_data* data = scratch.matchData(pcre, captures + 1);
    if (!data) return PCRE2_ERROR_NOMEMORY;
    auto bytes = reinterpret_cast<PCRE2_SPTR>(subject.data());
    auto attempt = [&](bool jit, bool generous) {
        pcre2_match_context* context = scratch.matchContext(pcre, subject.size(), generous);
        if (!context) return int(PCRE2_ERROR_NOMEMORY);
        uint32_t engine = jit ? 0 : PCRE2_NO_JIT;
        int rc = pcre.match(code, bytes, subject.size(), start, options | engine, data, context);
        if (rc != PCRE2_ERROR_JIT_STACKLIMIT) return rc;
        size_t size = std::min(MAX_JIT_STACK, SMALL_JIT_STACK + JIT_STACK_PER_BYTE * (subject.size() - start));
        pcre2_jit_stack* large = pcre.jitStackCreate(32 * 1024, size, nullptr);
        if (!large) return rc;
        pcre.jitStackAssign(context, nullptr, large);
        rc = pcre.match(code, bytes, subject.size(), start, options, data, context);
        scratch.matchContext(pcre, subject.size(), generous); // back to the small stack before the large one goes
        pcre.jitStackFree(large);
        return rc;
    };
    int rc = attempt(jitted, false);
    // Out of steps on the JIT: the same engine with more of them answers fastest. Out of the
    // JIT's stack (or out of steps even then) the interpreter, whose backtracking lives on
    // the heap, gets the larger limits.
    if (jitted && rc == PCRE2_ERROR_MATCHLIMIT) {
        rc = attempt(true, true);
        if (rc == PCRE2_ERROR_MATCHLIMIT) return rc;
    }
    if (outOfLimits(rc)) rc = attempt(false, true);
    if (rc == PCRE2_ERROR_NOMATCH) return 0;
    if (rc < 0) return rc;
    spans.offsets = pcre.getOvectorPointer(data);
    spans.pairs = captures + 1;
    return 1;
}

std::string PcreCode::failureText(int code) {
    const PcreLibrary& pcre = PcreLibrary::shared();
    PCRE2_UCHAR buffer[256];
    int length = pcre.available() ? pcre.getErrorMessage(code, buffer, sizeof buffer) : 0;
    if (length <= 0) return "matching failed (error " + std::to_string(code) + ")";
    return std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(length));
}

} // namespace vesk::stdlib
