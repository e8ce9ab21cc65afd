/*
 * Turns a parsed component into a JavaScript function that returns what its render items describe,
 * and turns elements, attributes and text into calls and literals inside it. compileComponent
 * drives the work: it fills the name sets that compileExpression consults to decide between
 * `state.x`, `_props.x` and a bare `x`, then emits props, state, effects, locals and render code
 * in that order. The name sets are members shared with the expression code, so names must be
 * registered before the text that uses them is compiled. Elements are appended to one output
 * string, recursing through emitStatement for children.
 */
#include "web/WebCompiler.h"

#include "frontend/ast/AST.h"
#include "web/JsString.h"
#include "web/NameScope.h"

#include <cctype>

namespace vesk {

std::string WebCompiler::compileComponent(const ComponentDeclStmt& component) {
    const std::string& name = component.name;
    currentComponent = name;
    stateNames.clear();
    propNames.clear();
    // Must be emptied before madeWith is created: its mark is then 0, so the clear at the end of
    // the function and the scope's resize on exit agree.
    boundNames.clear();
    for (const auto& parameter : component.parameters) propNames.insert(parameter.name);
    NameScope madeWith(*this, true);

    std::string js = "function " + name + "(..._args) {\n";
    // A lone object that is neither null nor a DOM node is taken as the props object itself; other
    // calls are positional. With parameters `title, size`, `Card("Hi")` becomes `{ title:
    // _args[0], size: _args[1] }`, where `size` is undefined and so takes its default. The null
    // test is needed because `typeof null` is also 'object'.
    if (!component.parameters.empty()) {
        js += "  let _props = (_args.length === 1 && typeof _args[0] === 'object' && _args[0] !== null && "
              "!(_args[0] instanceof window.Node))\n";
        js += "    ? _args[0]\n";
        js += "    : { ";
        for (size_t i = 0; i < component.parameters.size(); ++i) {
            if (i > 0) js += ", ";
            js += component.parameters[i].name + ": _args[" + std::to_string(i) + "]";
        }
        js += " };\n";
        // The live props: one effect reads every prop the parent gave (a getter reads the
        // parent's state), applies the defaults and stores the values where later code reads
        // them. The parameters also stand as locals holding the values the component was made with.
        js += "  _props = vesk.props(_props || {}, (_props) => {\n    let { ";
        // Defaults go into the destructuring pattern, as in `{ title, size = 2 }`. JavaScript
        // applies them for undefined but not for null, and evaluates them left to right, so a
        // default may use an earlier parameter. They are compiled while props count as values, so
        // such a use is a bare name.
        for (size_t i = 0; i < component.parameters.size(); ++i) {
            if (i > 0) js += ", ";
            const std::string& parameter = component.parameters[i].name;
            js += parameter;
            for (const auto& [defaultName, value] : component.propDefaults) {
                if (defaultName != parameter || !value) continue;
                std::string text = compileExpression(value, false);
                if (!text.empty()) js += " = " + text;
                break;
            }
        }
        js += " } = _props;\n    return { ";
        for (size_t i = 0; i < component.parameters.size(); ++i) {
            if (i > 0) js += ", ";
            js += component.parameters[i].name;
        }
        js += " };\n  });\n  let { ";
        for (size_t i = 0; i < component.parameters.size(); ++i) {
            if (i > 0) js += ", ";
            js += component.parameters[i].name;
        }
        js += " } = vesk.peek(_props);\n";
    }

    // The body is sorted into four groups first, because the output order is fixed whatever the
    // source order. Within a group the source order is kept.
    std::vector<std::pair<std::string, std::string>> state;
    std::vector<const WebEffectStmt*> effects;
    std::vector<std::shared_ptr<Statement>> renderItems;
    std::vector<std::shared_ptr<Statement>> locals;
    for (const auto& statement : component.body) {
        if (auto* declaration = dynamic_cast<WebStateDeclStmt*>(statement.get())) {
            stateNames.insert(declaration->name);
            std::string value = declaration->initializer ? compileExpression(declaration->initializer, false) : "";
            // A state field without an initializer, or whose initializer has no translation,
            // starts as null, so that the object literal stays valid.
            state.emplace_back(declaration->name, value.empty() ? "null" : value);
        } else if (auto* effect = dynamic_cast<WebEffectStmt*>(statement.get())) {
            effects.push_back(effect);
        } else if (dynamic_cast<WebElementStmt*>(statement.get()) || dynamic_cast<WebTextStmt*>(statement.get())) {
            renderItems.push_back(statement);
        } else {
            locals.push_back(statement);
        }
    }

    js += "  const state = vesk.reactive({\n";
    for (size_t i = 0; i < state.size(); ++i) {
        js += "    " + state[i].first + ": " + state[i].second;
        if (i + 1 < state.size()) js += ",";
        js += "\n";
    }
    js += "  });\n\n";

    for (const WebEffectStmt* effect : effects) {
        // An effect body reads props live through `_props`, unlike the locals below, which use the
        // values the component was made with. The scope ends with each effect, so names bound in
        // one are forgotten before the next.
        NameScope later(*this, false);
        js += "  vesk.effect(() => {\n";
        for (const auto& statement : effect->body) js += compileStatement(statement, 2, false);
        if (!effect->cleanup.empty()) {
            js += "    return () => {\n";
            for (const auto& statement : effect->cleanup) js += compileStatement(statement, 3, false);
            js += "    };\n";
        }
        js += "  });\n\n";
    }

    for (const auto& statement : locals) js += compileStatement(statement, 1, false);
    // From here on the render code is compiled, and its prop reads must become `_props.x` so that
    // they follow the parent. Moving this line above the locals would make them live too; madeWith
    // restores the earlier setting at the end.
    propsAsValues = false;

    if (renderItems.empty()) {
        js += "  return vesk.element(\"div\", { \"class\": " + jsString("vesk-" + name) + " }, []);\n";
    } else if (renderItems.size() == 1) {
        // One render item is returned as it is, without a wrapper. Several need the div, since the
        // function returns a single value. Depth 0 adds no indentation, because the text continues
        // the `return` line.
        js += "  return " + compileStatement(renderItems.front(), 0, true) + ";\n";
    } else {
        js += "  return vesk.element(\"div\", { \"class\": " + jsString("vesk-" + name) + " }, [\n";
        for (size_t i = 0; i < renderItems.size(); ++i) {
            js += "    " + compileStatement(renderItems[i], 0, true);
            if (i + 1 < renderItems.size()) js += ",";
            js += "\n";
        }
        js += "  ]);\n";
    }
    js += "}\n";
    propNames.clear();
    boundNames.clear();
    // Exported for page scripts only where the name is free: never over a browser global.
    js += "if (typeof window !== 'undefined' && !(" + jsString(name) + " in window)) window." + name + " = " + name +
          ";\n\n";
    return js;
}

std::string WebCompiler::compileWebElement(const WebElementStmt& element, int depth) {
    std::string js;
    emitWebElement(js, element, depth);
    return js;
}

// Appends to the caller's string instead of returning one, so nested elements are not copied again
// at each level. Depth counts steps of two spaces, and the first line is indented too.
void WebCompiler::emitWebElement(std::string& out, const WebElementStmt& element, int depth) {
    const size_t indent = static_cast<size_t>(depth) * 2;
    out.append(indent, ' ');
    if (element.isComponent) {
        out += element.tag + "({";
        for (size_t i = 0; i < element.attributes.size(); ++i) {
            if (i > 0) out += ", ";
            out += compileComponentProp(element.attributes[i]);
        }
        out += "})";
        return;
    }

    out += "vesk.element(" + jsString(element.tag) + ", {\n";
    for (size_t i = 0; i < element.attributes.size(); ++i) {
        out.append(indent + 2, ' ');
        out += compileAttribute(element.attributes[i]);
        if (i + 1 < element.attributes.size()) out += ",";
        out += "\n";
    }
    out.append(indent, ' ');
    out += "}, [\n";
    for (size_t i = 0; i < element.children.size(); ++i) {
        // The length before the call shows whether the child wrote anything.
        const size_t before = out.size();
        emitStatement(out, element.children[i], depth + 1, true);
        // A child without a translation stands as null, which the runtime skips.
        if (out.size() == before) {
            out.append(indent + 2, ' ');
            out += "null";
        }
        if (i + 1 < element.children.size()) out += ",";
        out += "\n";
    }
    out.append(indent, ' ');
    out += "])";
}

// Gives one `key: value` entry of the attributes object. Expressions become arrow functions, so
// they are evaluated when called and not while the object is built; static values are written as
// literals.
std::string WebCompiler::compileAttribute(const WebAttribute& attribute) {
    const std::string& name = attribute.name;
    const Expression* expression = attribute.isExpression ? attribute.expression.get() : nullptr;
    if (attribute.isEventHandler) {
        // Event keys are written bare, so only a plain identifier name may stand there.
        std::string key = name;
        for (char c : name)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$')) {
                key = jsString(name);
                break;
            }
        // A handler without an expression still gets a function, one that does nothing. A lambda
        // is used as written, `save` becomes `(e) => save(e)`, and `add(1)` becomes `(e) => {
        // add(1); }`, which runs on the event and not during rendering.
        if (!expression) return key + ": () => {}";
        if (dynamic_cast<const LambdaExpr*>(expression))
            return key + ": " + compileExpression(attribute.expression, false);
        // The wrapper looks the name up when the event fires, so a handler passed as a live prop
        // is the current one. A state name is left to the general form below.
        if (auto* identifier = dynamic_cast<const IdentifierExpr*>(expression);
            identifier && !stateNames.count(identifier->name))
            return key + ": (e) => " + nameRead(identifier->name) + "(e)";
        return key + ": (e) => { " + compileExpression(attribute.expression, false) + "; }";
    }
    if (expression) {
        std::string value = compileExpression(attribute.expression, false);
        return jsString(name) + ": () => " + (value.empty() ? std::string("undefined") : value);
    }
    // Written without quotes, since the string "false" would count as true in JavaScript.
    if (attribute.isBoolean && (attribute.value == "true" || attribute.value == "false"))
        return jsString(name) + ": " + attribute.value;
    return jsString(name) + ": " + jsString(attribute.value);
}

// A component reads its props once, by name, when it is made: an expression prop is a getter
// property, so the component receives the expression's value (read where the component is made,
// which inside a `when` or `for` branch is again each time the branch renders). Handlers stay
// functions the component can call; static values are written as for elements.
std::string WebCompiler::compileComponentProp(const WebAttribute& attribute) {
    // Only real expressions get a getter. Through compileAttribute they would reach the component
    // as functions instead of values.
    if (attribute.isEventHandler || !attribute.isExpression || !attribute.expression) return compileAttribute(attribute);
    std::string value = compileExpression(attribute.expression, false);
    return "get " + jsString(attribute.name) + "() { return " + (value.empty() ? std::string("undefined") : value) +
           "; }";
}

// With asGetter the result is an arrow function, except for empty or purely static text, which
// stays a plain string literal because it cannot change.
std::string WebCompiler::compileTextStmt(const WebTextStmt& text, bool asGetter) {
    if (text.parts.empty()) return "\"\"";
    if (text.parts.size() == 1 && !text.parts.front().isExpression) return jsString(text.parts.front().text);
    // Two expressions side by side must join as text, not add up as numbers.
    std::string js = text.parts.front().isExpression && text.parts.size() > 1 ? "\"\" + " : "";
    for (size_t i = 0; i < text.parts.size(); ++i) {
        if (i > 0) js += " + ";
        const WebTextPart& part = text.parts[i];
        std::string value = part.isExpression && part.expression ? compileExpression(part.expression, false) : "";
        if (part.isExpression && part.expression && !value.empty()) js += "(" + value + ")";
        else if (part.isExpression && part.expression) js += "\"\"";
        else js += jsString(part.text);
    }
    return asGetter ? "() => " + js : js;
}

} // namespace vesk
