// Appends to a string that only one variable can see grow the string in its own cell, so a
// loop of `s += x` costs the bytes appended instead of a copy of the whole text each time.
#include "runtime/interpreter/AppendAnalysis.h"
#include "runtime/interpreter/Interpreter.h"

#include "frontend/ast/NodeCast.h"

namespace vesk {

namespace {

// Room for a string an append made: twice its length, so appends in place pay for the copy.
size_t roomToGrow(size_t length) { return length < 32 ? 64 : 2 * length; }

// The text of a string literal that evaluates to exactly that text (no interpolation, no
// escapes left to read), or null: such an operand is appended without making a string of it.
const std::string* plainText(Expression& operand) {
    auto* literal = nodeAs<LiteralExpr>(&operand);
    if (!literal || literal->kind != LiteralExpr::String) return nullptr;
    for (char c : literal->text)
        if (c == '{' || c == '\\') return nullptr;
    return &literal->text;
}

// The append site last used on this thread: a loop's appends find theirs without a lookup.
struct LastSite {
    uint64_t run = 0;
    const AssignStmt* node = nullptr;
    void* site = nullptr;
};
thread_local LastSite lastSite;

} // namespace

void Interpreter::scanLoopAppends(Statement& loop) {
    loop.runtimeShortcut = ScannedLoopShortcut;
    if (fastPathsEnabled()) markInPlaceAppends(loop);
}

bool Interpreter::appendInPlace(AssignStmt& node) {
    // Sites are never removed from the map, so a remembered one stays valid for this run.
    if (lastSite.node != &node || lastSite.run != runId) lastSite = {runId, &node, &appendSites[&node]};
    AppendSite& site = *static_cast<AppendSite*>(lastSite.site);
    if (!site.variable) site.variable = std::make_unique<VariableCache>(Name(static_cast<IdentifierExpr&>(*node.target).name));
    Value* slot = resolve(*site.variable);
    if (!slot || slot->tag != ValueType::String || !slot->object) return false;

    const auto& operandNode = node.op == TokenType::PlusAssign ? node.value : static_cast<BinaryExpr&>(*node.value).right;
    Value operand;
    const std::string* extra = plainText(*operandNode);
    if (!extra) {
        operand = evaluate(operandNode);
        // Nothing in the operand names the variable, but evaluating it may have allocated.
        slot = resolve(*site.variable);
        if (!slot || slot->tag != ValueType::String || !slot->object) return true;
        if (operand.tag != ValueType::String) {
            tempRoots.push_back(operand);
            Value joined = concatenate(*slot, operand);
            tempRoots.pop_back();
            if ((slot = resolve(*site.variable))) *slot = joined;
            return true;
        }
        extra = &operand.asString();
    }
    auto* current = static_cast<StringObject*>(slot->object);
    // Grown in place only while the variable still holds the string this statement made for
    // it in this epoch: then nothing else has seen that string (see markInPlaceAppends).
    if (current == site.made && site.epoch == appendEpoch && slot == site.slot) {
        uint64_t before = current->getMemorySize();
        if (current->tryAppend(*extra)) {
            collector.noteGrowth(int64_t(current->getMemorySize() - before));
            return true;
        }
    }
    // A new string with room to grow: the next appends of this epoch fill it in place. The
    // current string stays reachable through the variable, the operand through tempRoots.
    const std::string& text = current->text();
    size_t length = text.size() + extra->size();
    tempRoots.push_back(operand);
    StringObject* made = collector.allocateString(text, *extra, StringObject::reservedCapacity(length), roomToGrow(length));
    tempRoots.pop_back();
    if ((slot = resolve(*site.variable))) *slot = Value(made);
    site.made = made;
    site.slot = slot;
    site.epoch = appendEpoch;
    return true;
}

} // namespace vesk
