#pragma once

#include "frontend/ast/ValueCheck.h"
#include "runtime/gc/GcObject.h"
#include "runtime/values/Name.h"

#include <memory>
#include <vector>

namespace vesk {

class BlockStmt;
class Environment;

// A script function or closure. The parameter list is shared with the declaration that made
// it, so creating a closure copies no names.
class FunctionObject final : public GcObject {
public:
    static constexpr GcKind KIND = GcKind::Function;
    FunctionObject(Name name, std::shared_ptr<const std::vector<Name>> parameters, std::shared_ptr<BlockStmt> body,
                   Environment* closure, bool isAsync)
        : GcObject(KIND), name(name), parameters(std::move(parameters)), body(std::move(body)), closure(closure),
          isAsync(isAsync), inlineParameters(fitsInline(*this->parameters)),
          direct(!isAsync && inlineParameters), parameterCount(uint8_t(inlineParameters ? this->parameters->size() : 0)),
          parameterBits(bitsOf(*this->parameters)) {}

    void markChildren(GC& gc) override;
    uint64_t getMemorySize() const override { return 112; }
    std::string toString() const override { return "<function " + (name.empty() ? std::string("anonymous") : name.str()) + ">"; }

    const Name name;
    const std::shared_ptr<const std::vector<Name>> parameters;
    const std::shared_ptr<BlockStmt> body;
    Environment* const closure;
    const bool isAsync;
    // Distinct names that fit a scope's inline slots: a call binds them by plain stores.
    const bool inlineParameters;
    // Called straight from a call site: not async, parameters inline.
    const bool direct;
    const uint8_t parameterCount; // when the parameters are inline
    const uint64_t parameterBits; // Name::bits of every parameter, for the scope a call makes
    // What a call checks of its arguments (see ValueCheck), parallel to `parameters`; null when
    // no parameter needs a check. `checks` is its storage, read on every call.
    std::shared_ptr<const std::vector<ValueCheck>> parameterChecks;
    const ValueCheck* checks = nullptr;
    void setParameterChecks(std::shared_ptr<const std::vector<ValueCheck>> made) {
        parameterChecks = std::move(made);
        checks = parameterChecks ? parameterChecks->data() : nullptr;
    }

private:
    static uint64_t bitsOf(const std::vector<Name>& names) {
        uint64_t bits = 0;
        for (const Name& name : names) bits |= name.bits();
        return bits;
    }
    static bool fitsInline(const std::vector<Name>& names) {
        if (names.size() > 8) return false;
        for (size_t i = 1; i < names.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (names[i] == names[j]) return false;
        return true;
    }
};

} // namespace vesk
