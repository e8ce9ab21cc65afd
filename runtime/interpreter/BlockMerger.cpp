#include "runtime/interpreter/BlockMerger.h"

#include "frontend/ast/NodeCast.h"
#include "runtime/environment/Environment.h"
#include "runtime/interpreter/BlockScope.h"
#include "runtime/interpreter/FastPaths.h"
#include "runtime/interpreter/NodeCache.h"
#include "runtime/values/Name.h"

#include <cctype>
#include <unordered_set>
#include <vector>

namespace vesk {

namespace {

using NameSet = std::unordered_set<Name, Name::Hash>;

// Walks the program in the order its text runs, opening a frame wherever the evaluator opens
// a scope, and records for every name read which frame it means at that point.
class Walk {
public:
    void program(const Program& program) {
        open(nullptr, true);
        for (const auto& s : program.statements) statement(s.get());
        close();
    }

    // Decides the blocks in the order their frames opened, so a block's enclosing frames are
    // decided before it.
    void decide() {
        if (unknown) return;
        for (size_t f = 0; f < frames.size(); ++f) {
            Frame& frame = frames[f];
            if ((!frame.block && !frame.loop) || frame.captures) continue;
            int target = frame.parent;
            while (target >= 0 && frames[size_t(target)].merged) target = frames[size_t(target)].parent;
            if (target < 0 || frames[size_t(target)].opaque) continue;
            Frame& into = frames[size_t(target)];
            size_t added = 0;
            for (const Name& name : frame.names) added += !into.held.count(name);
            if (into.held.size() + added > Environment::SLOT_COUNT) continue; // keep the names in inline slots
            if (!namesPrivate(int(f), target)) continue;
            frame.merged = true;
            into.held.insert(frame.names.begin(), frame.names.end());
            if (frame.block)
                nodeCache<BlockCache>(*frame.block, [] { return std::make_unique<BlockCache>(); }).needsScope = false;
            else
                nodeCache<ForCache>(*frame.loop, [&] { return analyseFor(*frame.loop); }).ownScope = false;
        }
    }

private:
    struct Frame {
        int parent;
        bool opaque;                         // may bind names the walk cannot see
        const BlockStmt* block = nullptr;    // set for a block's frame
        const ForStmt* loop = nullptr;       // set for a `for` loop's frame
        bool captures = false;               // something inside may keep the scope or define in it
        bool merged = false;
        NameSet names;                       // what it declares itself
        NameSet held;                        // what its scope will bind, merged frames' names included
        // The names read somewhere inside it that mean its own binding or one around it (or one
        // beyond the walk): a name it cannot give away to a block inside it.
        NameSet readThrough;
    };
    std::vector<Frame> frames;
    std::vector<int> openFrames;
    bool unknown = false;
    // Field initializers run in whatever scope `new` runs in: their names may be read anywhere.
    int dynamicDepth = 0;
    NameSet readAnywhere;

    bool atTopLevel() const { return openFrames.size() == 1; }

    void open(const BlockStmt* block, bool opaque) {
        Frame frame;
        frame.parent = openFrames.empty() ? -1 : openFrames.back();
        frame.opaque = opaque;
        frame.block = block;
        frames.push_back(std::move(frame));
        openFrames.push_back(int(frames.size() - 1));
    }
    void close() { openFrames.pop_back(); }

    void declare(Name name) {
        Frame& frame = frames[size_t(openFrames.back())];
        frame.names.insert(name);
        frame.held.insert(name);
    }

    // Records a read: every frame from the one it stands in out to the one it means (all of
    // them when it means none the walk can see) has it read through.
    void read(Name name) {
        int meant = -1;
        for (auto it = openFrames.rbegin(); it != openFrames.rend(); ++it) {
            const Frame& frame = frames[size_t(*it)];
            if (frame.names.count(name)) {
                meant = *it;
                break;
            }
            if (frame.opaque) break;
        }
        if (dynamicDepth) readAnywhere.insert(name);
        for (int f = openFrames.back(); f >= 0; f = frames[size_t(f)].parent) {
            frames[size_t(f)].readThrough.insert(name);
            if (f == meant) break;
        }
    }

    // Marks every open frame as holding something that captures or defines unpredictably.
    void capture() {
        for (int f : openFrames) frames[size_t(f)].captures = true;
    }

    // Whether the names of block `f` can join frame `target`: no read that can see the target's
    // bindings (one standing inside it) means a binding around the block, or one beyond the
    // walk. Such a read is read through some frame between the block and the target.
    bool namesPrivate(int f, int target) const {
        for (const Name& name : frames[size_t(f)].names) {
            if (readAnywhere.count(name)) return false;
            for (int around = frames[size_t(f)].parent; around >= 0; around = frames[size_t(around)].parent) {
                if (frames[size_t(around)].readThrough.count(name)) return false;
                if (around == target) break;
            }
        }
        return true;
    }

    void statements(const StmtList& list) {
        for (const auto& s : list) statement(s.get());
    }

    // A bare body of a branch or loop: a declaration there is a case the walk does not model.
    void body(const Statement* s) {
        if (!s) return;
        if (s->nodeKind == NodeKind::VarDeclStmt || s->nodeKind == NodeKind::DestructuringVarDeclStmt ||
            s->nodeKind == NodeKind::FunctionDeclStmt)
            unknown = true;
        statement(s);
    }

    void function(const std::vector<Parameter>& parameters, const BlockStmt* body, bool opaque) {
        capture();
        open(nullptr, opaque);
        for (const Parameter& p : parameters) declare(Name(p.name));
        if (body) statements(body->statements);
        close();
    }

    void statement(const Statement* s) {
        if (!s) return;
        switch (s->nodeKind) {
        case NodeKind::BlockStmt: {
            auto* block = static_cast<const BlockStmt*>(s);
            if (!blockOpensScope(*block)) return statements(block->statements);
            open(block, false);
            statements(block->statements);
            close();
            return;
        }
        case NodeKind::VarDeclStmt: {
            auto* node = static_cast<const VarDeclStmt*>(s);
            expression(node->initializer.get());
            declare(Name(node->name));
            return;
        }
        case NodeKind::DestructuringVarDeclStmt: {
            auto* node = static_cast<const DestructuringVarDeclStmt*>(s);
            expression(node->initializer.get());
            for (const auto& binding : node->bindings) declare(Name(binding.name));
            return;
        }
        case NodeKind::AssignStmt: {
            auto* node = static_cast<const AssignStmt*>(s);
            expression(node->value.get());
            expression(node->target.get());
            return;
        }
        case NodeKind::ExprStmt: return expression(static_cast<const ExprStmt*>(s)->expression.get());
        case NodeKind::IfStmt: {
            auto* node = static_cast<const IfStmt*>(s);
            expression(node->condition.get());
            body(node->thenBranch.get());
            body(node->elseBranch.get());
            return;
        }
        case NodeKind::WhileStmt: {
            auto* node = static_cast<const WhileStmt*>(s);
            expression(node->condition.get());
            body(node->body.get());
            return;
        }
        case NodeKind::DoWhileStmt: {
            auto* node = static_cast<const DoWhileStmt*>(s);
            body(node->body.get());
            expression(node->condition.get());
            return;
        }
        case NodeKind::ForStmt: {
            auto* node = static_cast<const ForStmt*>(s);
            open(nullptr, false);
            frames.back().loop = node;
            statement(node->initializer.get());
            expression(node->condition.get());
            body(node->body.get());
            statement(node->increment.get());
            close();
            return;
        }
        case NodeKind::ForeachStmt: {
            auto* node = static_cast<const ForeachStmt*>(s);
            expression(node->iterable.get());
            open(nullptr, false);
            declare(Name(node->variable));
            body(node->body.get());
            close();
            return;
        }
        case NodeKind::SwitchStmt: {
            auto* node = static_cast<const SwitchStmt*>(s);
            expression(node->discriminant.get());
            for (const SwitchCase& c : node->cases) {
                expression(c.value.get());
                statements(c.body);
            }
            return;
        }
        case NodeKind::MatchStmt: {
            auto* node = static_cast<const MatchStmt*>(s);
            expression(node->subject.get());
            for (const MatchCase& arm : node->cases) {
                for (const auto& pattern : arm.patterns) expression(pattern.get());
                bool own = armOpensScope(arm);
                if (own) open(nullptr, false);
                statements(arm.body);
                if (own) close();
            }
            return;
        }
        case NodeKind::ReturnStmt: return expression(static_cast<const ReturnStmt*>(s)->value.get());
        case NodeKind::ThrowStmt: return expression(static_cast<const ThrowStmt*>(s)->value.get());
        case NodeKind::BreakStmt:
        case NodeKind::ContinueStmt: return;
        case NodeKind::TryCatchStmt: {
            auto* node = static_cast<const TryCatchStmt*>(s);
            statement(node->tryBlock.get());
            if (node->catchBlock) {
                open(nullptr, false);
                declare(Name(node->catchVariable.empty() ? std::string("error") : node->catchVariable));
                statement(node->catchBlock.get());
                close();
            }
            statement(node->finallyBlock.get());
            return;
        }
        case NodeKind::FunctionDeclStmt: {
            auto* node = static_cast<const FunctionDeclStmt*>(s);
            declare(Name(node->name));
            function(node->parameters, node->body.get(), false);
            return;
        }
        case NodeKind::ClassDeclStmt: {
            auto* node = static_cast<const ClassDeclStmt*>(s);
            capture();
            declare(Name(node->name));
            for (const auto& field : node->fields) {
                if (!field) continue;
                open(nullptr, true);
                ++dynamicDepth;
                expression(field->initializer.get());
                --dynamicDepth;
                close();
            }
            for (const auto& m : node->methods)
                if (m) function(m->parameters, m->body.get(), true);
            return;
        }
        case NodeKind::UseStmt:
            capture();
            if (!atTopLevel()) unknown = true;
            return;
        default:
            // Web nodes at the top level reach no function's names; anywhere else they may.
            capture();
            if (!atTopLevel()) unknown = true;
            return;
        }
    }

    // The names an interpolated string may read: every word of its text, which over-counts.
    void interpolated(const std::string& text) {
        if (text.find('{') == std::string::npos) return;
        size_t i = 0;
        while (i < text.size()) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (std::isalpha(c) || c == '_') {
                size_t start = i;
                while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
                read(Name(std::string_view(text).substr(start, i - start)));
            } else {
                ++i;
            }
        }
    }

    void expression(const Expression* e) {
        if (!e) return;
        switch (e->nodeKind) {
        case NodeKind::IdentifierExpr: return read(Name(static_cast<const IdentifierExpr*>(e)->name));
        case NodeKind::LiteralExpr: {
            auto* node = static_cast<const LiteralExpr*>(e);
            if (node->kind == LiteralExpr::String) interpolated(node->text);
            return;
        }
        case NodeKind::BinaryExpr: {
            auto* node = static_cast<const BinaryExpr*>(e);
            expression(node->left.get());
            expression(node->right.get());
            return;
        }
        case NodeKind::UnaryExpr: return expression(static_cast<const UnaryExpr*>(e)->operand.get());
        case NodeKind::CallExpr: {
            auto* node = static_cast<const CallExpr*>(e);
            expression(node->callee.get());
            for (const auto& argument : node->arguments) expression(argument.get());
            return;
        }
        case NodeKind::MemberExpr: return expression(static_cast<const MemberExpr*>(e)->object.get());
        case NodeKind::IndexExpr: {
            auto* node = static_cast<const IndexExpr*>(e);
            expression(node->object.get());
            expression(node->index.get());
            return;
        }
        case NodeKind::NewExpr:
            for (const auto& argument : static_cast<const NewExpr*>(e)->arguments) expression(argument.get());
            return;
        case NodeKind::ArrayLiteralExpr:
            for (const auto& element : static_cast<const ArrayLiteralExpr*>(e)->elements) expression(element.get());
            return;
        case NodeKind::TupleExpr:
            for (const auto& element : static_cast<const TupleExpr*>(e)->elements) expression(element.get());
            return;
        case NodeKind::RangeExpr: {
            auto* node = static_cast<const RangeExpr*>(e);
            expression(node->start.get());
            expression(node->end.get());
            return;
        }
        case NodeKind::AwaitExpr: return expression(static_cast<const AwaitExpr*>(e)->operand.get());
        case NodeKind::LambdaExpr: {
            auto* node = static_cast<const LambdaExpr*>(e);
            function(node->parameters, node->body.get(), false);
            return;
        }
        default:
            capture();
            if (!atTopLevel()) unknown = true;
            return;
        }
    }
};

} // namespace

void BlockMerger::mergeBlocks(const Program& program) {
    if (!fastPathsEnabled()) return;
    Walk walk;
    walk.program(program);
    walk.decide();
}

} // namespace vesk
