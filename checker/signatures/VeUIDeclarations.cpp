/*
 * Gives the type checker the shape of a window toolkit: its classes and the veui module whose
 * functions create them. Classes are registered first and their pointers kept, because the
 * module's functions name them as result types. A script therefore reaches a widget's methods by
 * way of a factory call, for example veui.label("Hi").setText("Bye"). No window is created here;
 * only types and symbols are entered in the checker's current scope and type-name map.
 */
#include "checker/signatures/VeUIDeclarations.h"

#include <initializer_list>
#include <utility>

#include "checker/FunctionType.h"
#include "checker/TypeChecker.h"

namespace vesk {

namespace {

using Method = std::pair<const char*, std::shared_ptr<Type>>;

// A class with the given methods, entered as a type name and a Class symbol.
std::shared_ptr<ClassType> declareClass(TypeChecker& checker, const char* name, std::initializer_list<Method> methods,
                                        const SourceLocation& location) {
    // The returned pointer is the same object that is registered below, so a factory typed with it
    // yields exactly the class that annotations find by name.
    auto type = checker.makeClassType(name);
    for (const auto& [method, signature] : methods) type->addMethod(method, signature);
    checker.namedTypes[name] = type;
    checker.currentScope->define(Symbol(SymbolKind::Class, name, type, location));
    return type;
}

} // namespace

void declareVeUIModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& s = Type::String();
    const auto& i = Type::Int();
    const auto& any = Type::Any();
    // Shorthand for functions whose parameters are all required. Those with parameters that may be
    // left out call FunctionType::withOptional directly.
    auto fn = [](std::shared_ptr<Type> result, std::vector<std::shared_ptr<Type>> parameters) {
        return Type::makeFunction(std::move(result), std::move(parameters));
    };
    auto nothing = Type::Void();

    auto application = declareClass(checker, "Application", {{"run", fn(nothing, {})}, {"quit", fn(nothing, {})}},
                                    location);
    // The classes here are declared without a common widget base, so add and setLayout take Any;
    // the signature does not tell a widget from another value.
    auto window = declareClass(checker, "Window",
                               {{"show", fn(nothing, {})},
                                {"hide", fn(nothing, {})},
                                {"close", fn(nothing, {})},
                                {"setTitle", fn(nothing, {s})},
                                {"setSize", fn(nothing, {i, i})},
                                {"setMinSize", fn(nothing, {i, i})},
                                {"setResizable", fn(nothing, {Type::Boolean()})},
                                {"center", fn(nothing, {})},
                                {"add", fn(nothing, {any})},
                                {"setLayout", fn(nothing, {any})}},
                               location);
    auto label = declareClass(checker, "Label",
                              {{"setText", fn(nothing, {s})},
                               {"getText", fn(s, {})},
                               {"setFont", fn(nothing, {s, i})},
                               {"setForeground", fn(nothing, {s})}},
                              location);
    // The click handler is typed Any, so its own parameters and result are not described by this
    // signature. TextBox does the same for onInput and onChange.
    auto button = declareClass(checker, "Button",
                               {{"onClick", fn(nothing, {any})},
                                {"setText", fn(nothing, {s})},
                                {"setWidth", fn(nothing, {i})},
                                {"setHeight", fn(nothing, {i})},
                                {"setFont", fn(nothing, {s, i})},
                                {"setBackground", fn(nothing, {s})},
                                {"setForeground", fn(nothing, {s})}},
                               location);
    auto textBox = declareClass(checker, "TextBox",
                                {{"getText", fn(s, {})},
                                 {"setText", fn(nothing, {s})},
                                 {"onInput", fn(nothing, {any})},
                                 {"onChange", fn(nothing, {any})}},
                                location);
    auto vertical = declareClass(checker, "VerticalLayout", {{"add", fn(nothing, {any})}}, location);
    auto horizontal = declareClass(checker, "HorizontalLayout", {{"add", fn(nothing, {any})}}, location);
    // Unlike the two linear layouts, a grid's add needs two Ints after the item, and both are
    // required.
    auto grid = declareClass(checker, "GridLayout", {{"add", fn(nothing, {any, i, i})}}, location);
    // Has no methods, yet it is registered so that the result of messageBox has a class of its own
    // and a name for annotations.
    auto messageBoxResult = declareClass(checker, "MessageBoxResult", {}, location);

    auto module = checker.makeClassType("veui");
    // Every part of a new window or widget has a default: a title, 800 x 600, a 2 x 2 grid.
    module->addMethod("application", FunctionType::withOptional(application, {s}, 0));
    // Arguments fill from the left: window("Main") keeps 800 x 600, while window("Main", 640)
    // replaces only the first size. A size cannot be given without a title before it.
    module->addMethod("window", FunctionType::withOptional(window, {s, i, i}, 0));
    module->addMethod("label", FunctionType::withOptional(label, {s}, 0));
    module->addMethod("button", FunctionType::withOptional(button, {s}, 0));
    module->addMethod("textBox", FunctionType::withOptional(textBox, {s}, 0));
    // The linear layouts have nothing to configure at creation, so these two accept no arguments,
    // unlike the other widget factories.
    module->addMethod("vertical", fn(vertical, {}));
    module->addMethod("horizontal", fn(horizontal, {}));
    // grid() gives the 2 x 2 default, and grid(3) changes just the first of the two Ints.
    module->addMethod("grid", FunctionType::withOptional(grid, {i, i}, 0));
    module->addMethod("messageBox", FunctionType::withOptional(messageBoxResult, {s, s}, 0));
    module->addMethod("runScript", fn(nothing, {s}));
    // The dialog's class is reachable only as the type of this field: it names no type.
    auto fileDialog = checker.makeClassType("FileDialog");
    // Takes no arguments and is typed as a String; a script reaches it as veui.fileDialog.open().
    fileDialog->addMethod("open", fn(s, {}));
    // A field and not a method, so it is read without a call. It has to be added before the move
    // below empties the module pointer.
    module->addField("fileDialog", fileDialog);
    checker.currentScope->define(Symbol(SymbolKind::Module, "veui", std::move(module), location));
}

} // namespace vesk
