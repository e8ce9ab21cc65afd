// Appends to a string that only one variable can see grow the string in its own cell, so a
// loop of `s += x` costs the bytes appended instead of a copy of the whole text each time.
#include "runtime/interpreter/AppendAnalysis.h"
#include "runtime/interpreter/Interpreter.h"

namespace vesk {

namespace {

// Room for a string an append made: twice its length, so appends in place pay for the copy.
size_t roomToGrow(size_t length) { return length < 32 ? 64 : 2 * length; }

} // namespace

void Interpreter::scanLoopAppends(Statement& loop) {
    loop.runtimeShortcut = ScannedLoopShortcut;
    markInPlaceAppends(loop);
}

bool Interpreter::appendInPlace(AssignStmt& node) {
    AppendSite& site = appendSites[&node];
    if (!site.variable) site.variable = std::make_unique<VariableCache>(Name(static_cast<IdentifierExpr&>(*node.target).name));
    Value* slot = resolve(*site.variable);
    if (!slot || slot->tag != ValueType::String || !slot->object) return false;

    const auto& operandNode = node.op == TokenType::PlusAssign ? node.value : static_cast<BinaryExpr&>(*node.value).right;
    Value operand = evaluate(operandNode);
    // Nothing in the operand names the variable, but evaluating it may have allocated.
    slot = resolve(*site.variable);
    if (!slot || slot->tag != ValueType::String || !slot->object) return true;
    auto* current = static_cast<StringObject*>(slot->object);
    if (operand.tag != ValueType::String) {
        tempRoots.push_back(operand);
        Value joined = concatenate(*slot, operand);
        tempRoots.pop_back();
        if ((slot = resolve(*site.variable))) *slot = joined;
        return true;
    }
    const std::string& extra = operand.asString();
    if (current == site.made && site.epoch == appendEpoch) {
        uint64_t before = current->getMemorySize();
        if (current->tryAppend(extra)) {
            collector.noteGrowth(int64_t(current->getMemorySize() - before));
            return true;
        }
    }
    // A new string with room to grow: the next appends of this epoch fill it in place. The
    // current string stays reachable through the variable, the operand through tempRoots.
    const std::string& text = current->text();
    size_t length = text.size() + extra.size();
    tempRoots.push_back(operand);
    StringObject* made = collector.allocateString(text, extra, StringObject::reservedCapacity(length), roomToGrow(length));
    tempRoots.pop_back();
    if ((slot = resolve(*site.variable))) *slot = Value(made);
    site.made = made;
    site.epoch = appendEpoch;
    return true;
}

} // namespace vesk
