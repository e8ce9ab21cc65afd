#include "runtime/interpreter/CallStack.h"
#include "runtime/interpreter/CapturedStack.h"

#include <algorithm>

namespace vesk {

namespace {

// Kept frames hold no caller scope: nothing marks them, and the scope may be gone.
void appendFrames(std::vector<StackFrame>& into, const StackFrame* first, const StackFrame* last) {
    size_t from = into.size();
    into.insert(into.end(), first, last);
    for (size_t i = from; i < into.size(); ++i) into[i].callerScope = nullptr;
}

} // namespace

CapturedStack::CapturedStack(const std::vector<StackFrame>& list) : count(list.size()) {
    if (list.empty()) return;
    auto segment = std::make_shared<CapturedSegment>();
    appendFrames(segment->frames, list.data(), list.data() + list.size());
    top = std::move(segment);
}

const StackFrame& CapturedStack::at(size_t index) const {
    const CapturedSegment* segment = top.get();
    while (index < segment->belowCount) segment = segment->below.get();
    return segment->frames[index - segment->belowCount];
}

std::vector<StackFrame> CapturedStack::frames() const {
    std::vector<StackFrame> list(count);
    size_t end = count; // the frames [end, count) are filled in
    for (const CapturedSegment* segment = top.get(); end > 0; segment = segment->below.get()) {
        size_t start = segment->belowCount;
        if (end <= start) continue; // this prefix ends below the segment's own frames
        std::copy(segment->frames.begin(), segment->frames.begin() + (end - start), list.begin() + start);
        end = start;
    }
    return list;
}

CapturedStack CallStack::capture() {
    if (count == 0) return {};
    // The outer frames the last capture holds and nothing has popped since are shared as they
    // are: the segment that holds the innermost of them, found with no count touched.
    const std::shared_ptr<const CapturedSegment>* below = &captured;
    while (*below && intact <= (*below)->belowCount) below = &(*below)->below;
    if (intact == count) return CapturedStack(*below, count);
    // The frames pushed above them go into a new segment; the last one's storage is taken over
    // when no trace holds it any more, so a throw caught again and again allocates nothing.
    if (captured && captured.use_count() == 1 && below != &captured) {
        auto* segment = const_cast<CapturedSegment*>(captured.get());
        if (below != &segment->below) {
            std::shared_ptr<const CapturedSegment> kept = *below; // it may lie beneath the one let go
            segment->below = std::move(kept);
        }
        segment->belowCount = intact;
        segment->frames.clear();
        appendFrames(segment->frames, begin() + intact, end());
    } else {
        auto segment = std::make_shared<CapturedSegment>();
        segment->below = *below;
        segment->belowCount = intact;
        appendFrames(segment->frames, begin() + intact, end());
        captured = std::move(segment);
    }
    intact = count;
    return CapturedStack(captured, count);
}

} // namespace vesk
