// The veui module: constructors of the toolkit's handles, the message box, the file dialog and
// running further script files.
#include "stdlib/veui/bindings/VeUIModule.h"

#include "runtime/native/HolderMembers.h"
#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/system/bindings/StrictArgs.h"
#include "stdlib/veui/Application.h"
#include "stdlib/veui/Dialogs.h"
#include "stdlib/veui/GridLayout.h"
#include "stdlib/veui/HorizontalLayout.h"
#include "stdlib/veui/VerticalLayout.h"

namespace vesk {

using namespace veui;

namespace {

using Args = std::vector<Value>;

// A text argument: a String's text, "" for any other value, `fallback` when missing.
std::string textOr(const Args& args, size_t i, const char* fallback) {
    // The fallback applies only to a missing argument: button() reads "Button", while button("")
    // stays empty.
    return i < args.size() ? args[i].asString() : std::string(fallback);
}

// Wraps a toolkit object in a collected holder that shares its ownership. The template type
// decides which methods getVeUIMember offers, not the type name: "Label" and "Button" handles both
// hold a Widget.
template <typename T> Value makeHandle(Interpreter& interp, std::shared_ptr<T> object, const char* typeName) {
    return Value(native::collector(interp).allocate<NativeHolder<T>>(std::move(object), typeName));
}

// Returns the constructor body for one kind of widget. The two texts are captured as bare
// pointers, so they must outlive the module, as string literals do.
NativeBody widgetMaker(Interpreter& interp, WidgetType type, const char* defaultText, const char* typeName) {
    return [&interp, type, defaultText, typeName](const Args& args) {
        return makeHandle(interp, std::make_shared<Widget>(type, textOr(args, 0, defaultText)), typeName);
    };
}

} // namespace

void initVeUIModule(Interpreter& interp) {
    // Connects member access on the handles made below to getVeUIMember.
    addHolderMemberLookup(&getVeUIMember);
    ObjectBuilder module(interp, Name("veui"));
    module
        .function(Name("application"), [&interp](const Args& args) {
            return makeHandle(interp, std::make_shared<Application>(textOr(args, 0, "Vesk Application")), "Application");
        })
        .function(Name("window"), [&interp](const Args& args) {
            // Each size falls back on its own: window("A", 1024) is 1024 by 600.
            auto window = std::make_shared<Window>(textOr(args, 0, "Vesk Window"), StrictArgs::int32(args, 1).value_or(800),
                                                   StrictArgs::int32(args, 2).value_or(600));
            // Only an application that already exists learns of the window here. This comes before
            // the return, which moves the pointer away.
            if (Application* current = Application::instance_) current->registerWindow(window);
            return makeHandle(interp, std::move(window), "Window");
        })
        .function(Name("label"), widgetMaker(interp, WidgetType::Label, "", "Label"))
        .function(Name("button"), widgetMaker(interp, WidgetType::Button, "Button", "Button"))
        .function(Name("textBox"), widgetMaker(interp, WidgetType::TextBox, "", "TextBox"))
        .function(Name("vertical"), [&interp](const Args&) {
            return makeHandle(interp, std::make_shared<VerticalLayout>(), "VerticalLayout");
        })
        .function(Name("horizontal"), [&interp](const Args&) {
            return makeHandle(interp, std::make_shared<HorizontalLayout>(), "HorizontalLayout");
        })
        .function(Name("grid"), [&interp](const Args& args) {
            // Rows come first, then columns, each 2 by default, so grid(3) has 3 rows and 2
            // columns.
            return makeHandle(interp,
                              std::make_shared<GridLayout>(StrictArgs::int32(args, 0).value_or(2),
                                                           StrictArgs::int32(args, 1).value_or(2)),
                              "GridLayout");
        })
        .function(Name("messageBox"), [](const Args& args) {
            return Value::fromInt(showMessageBox(textOr(args, 0, "Message"), textOr(args, 1, "")));
        })
        .function(Name("runScript"), [&interp](const Args& args) {
            // Without an argument nothing runs; the result is null in either case.
            if (!args.empty()) native::executeScriptFile(interp, args[0].asString());
            return Value();
        });
    // A separate object stored as a field, so that scripts write veui.fileDialog.open().
    ObjectBuilder dialog(interp, Name("fileDialog"));
    dialog.function(Name("open"), [&interp](const Args&) { return native::makeString(interp, showFileDialogOpen()); });
    module.field(Name("fileDialog"), dialog.value());
    // Last, once every function and field is in place.
    module.publish();
}

} // namespace vesk
