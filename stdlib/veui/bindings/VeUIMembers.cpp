// The methods of the toolkit's handles, made anew on each member access. Each holds the
// toolkit object itself, so a method value keeps its object alive.
#include "runtime/native/NativeArgs.h"
#include "runtime/native/NativeApi.h"
#include "stdlib/system/bindings/StrictArgs.h"
#include "stdlib/veui/Application.h"
#include "stdlib/veui/GridLayout.h"
#include "stdlib/veui/HorizontalLayout.h"
#include "stdlib/veui/VerticalLayout.h"
#include "stdlib/veui/bindings/VeUIModule.h"

namespace vesk {

using namespace veui;

namespace {

using Args = std::vector<Value>;

// A handle argument holding exactly T.
template <typename T> std::shared_ptr<T> handleArgument(const Args& args, size_t i) {
    // The index and the kind of value are checked before the object is read, so a missing argument
    // or a plain value gives null.
    return i < args.size() && args[i].isObject() ? holderOf<T>(args[i].object) : nullptr;
}

// Tries each concrete layout in turn, because a holder is matched by the exact type it was made
// with and not by the Layout base.
std::shared_ptr<Layout> layoutArgument(const Args& args, size_t i) {
    if (auto layout = handleArgument<VerticalLayout>(args, i)) return layout;
    if (auto layout = handleArgument<HorizontalLayout>(args, i)) return layout;
    if (auto layout = handleArgument<GridLayout>(args, i)) return layout;
    return nullptr;
}

// Where handlers are called from: no script location stands behind a toolkit event.
const SourceLocation& eventLocation() {
    // Static, so the returned reference stays valid after the call and one location serves every
    // handler.
    static const SourceLocation location(FilePath(""), 1, 1, 0, 0);
    return location;
}

// Carries the interpreter and the requested member name through the functions below. They compare
// the name with is() and build the method with make() or action(), which name the native after the
// member that was asked for. It lives only for one lookup, so method bodies must not capture it.
class MemberMaker {
public:
    MemberMaker(Interpreter& interp, Name member) : interp(interp), member(member) {}
    bool is(const char* name) const { return member == Name(name); }
    Value make(NativeBody body) { return native::makeNative(interp, member, std::move(body)); }
    // A method with no result.
    template <typename F> Value action(F body) {
        // The body is copied into the wrapper, so the method owns everything it captured. Value()
        // is the null a script gets back.
        return make([body](const Args& args) {
            body(args);
            return Value();
        });
    }

    Interpreter& interp;
    Name member;
};

Value applicationMember(MemberMaker& m, const std::shared_ptr<Application>& app) {
    if (m.is("run")) return m.action([app](const Args&) { app->run(); });
    if (m.is("quit")) return m.action([app](const Args&) { app->quit(); });
    return Value();
}

// Finds the window method for the requested name. Arguments that are missing or of the wrong kind
// make these methods return without changing the window, and an unknown name gives null.
Value windowMember(MemberMaker& m, const std::shared_ptr<Window>& window) {
    if (m.is("show")) return m.action([window](const Args&) { window->show(); });
    if (m.is("hide")) return m.action([window](const Args&) { window->hide(); });
    if (m.is("close")) return m.action([window](const Args&) { window->close(); });
    if (m.is("setTitle"))
        return m.action([window](const Args& args) {
            if (!args.empty()) window->setTitle(args[0].asString());
        });
    if (m.is("setSize") || m.is("setMinSize")) {
        // Decided during the lookup and copied into the body, since the maker is gone by the time
        // the script calls the method.
        bool minimum = m.is("setMinSize");
        return m.action([window, minimum](const Args& args) {
            auto width = StrictArgs::int32(args, 0);
            auto height = StrictArgs::int32(args, 1);
            // Both numbers are needed; one alone changes neither dimension.
            if (!width || !height) return;
            if (minimum) window->setMinSize(*width, *height);
            else window->setSize(*width, *height);
        });
    }
    if (m.is("setResizable"))
        return m.action([window](const Args& args) {
            if (auto resizable = StrictArgs::boolean(args, 0)) window->setResizable(*resizable);
        });
    if (m.is("center")) return m.action([window](const Args&) { window->center(); });
    if (m.is("add"))
        return m.action([window](const Args& args) {
            // Labels, buttons and text boxes are all held as Widget, so this one check accepts
            // each of them.
            if (auto widget = handleArgument<Widget>(args, 0)) window->add(widget);
        });
    if (m.is("setLayout"))
        return m.action([window](const Args& args) {
            if (auto layout = layoutArgument(args, 0)) window->setLayout(layout);
        });
    return Value();
}

Value widgetMember(MemberMaker& m, const std::shared_ptr<Widget>& widget) {
    // Taken out of the maker so that the bodies below refer to the interpreter itself, which
    // outlives the lookup.
    Interpreter& interp = m.interp;
    if (m.is("setText"))
        return m.action([widget](const Args& args) {
            if (!args.empty()) widget->setText(args[0].asString());
        });
    if (m.is("getText")) return m.make([&interp, widget](const Args&) { return native::makeString(interp, widget->text); });
    if (m.is("setWidth"))
        return m.action([widget](const Args& args) {
            // The bounds change at once and the preferred width serves the next layout pass. No
            // layout runs here, so neighbours move only when the window lays out again, for
            // example on show, setSize or add.
            if (auto width = StrictArgs::int32(args, 0)) widget->bounds.width = widget->preferredWidth = *width;
        });
    if (m.is("setHeight"))
        return m.action([widget](const Args& args) {
            // As with the width, both values are set: a vertical layout spaces the following
            // widgets by the preferred height.
            if (auto height = StrictArgs::int32(args, 0)) widget->bounds.height = widget->preferredHeight = *height;
        });
    if (m.is("setFont"))
        return m.action([widget](const Args& args) {
            // Nothing changes with fewer than two arguments. With two, the family is stored even
            // if the size is not usable, and the old size then stays.
            if (args.size() < 2) return;
            widget->fontFamily = args[0].asString();
            if (auto size = StrictArgs::int32(args, 1)) widget->fontSize = *size;
        });
    // A colour text without a leading hexadecimal digit throws out of the call and ends the run.
    if (m.is("setBackground"))
        return m.action([widget](const Args& args) {
            if (args.empty()) return;
            // Parsed before anything is stored, so a throw leaves both the colour and the custom
            // flag as they were.
            widget->background = Color::fromHex(args[0].asString());
            widget->customBackground = true;
        });
    if (m.is("setForeground"))
        return m.action([widget](const Args& args) {
            if (args.empty()) return;
            widget->foreground = Color::fromHex(args[0].asString());
            widget->customForeground = true;
        });
    if (m.is("onClick"))
        return m.action([&interp, widget](const Args& args) {
            if (args.empty()) return;
            Value handler = args[0];
            // Pinned before it is stored, because from here on the handler sits in a std::function
            // inside the widget and not in a script variable.
            native::pin(interp, handler);
            // Replaces any earlier click handler. The interpreter is held by reference and must
            // still exist when Window::handleMouseUp runs this.
            widget->onClick = [&interp, handler] { native::callFunction(interp, handler, nullptr, 0, eventLocation()); };
        });
    if (m.is("onInput"))
        return m.action([&interp, widget](const Args& args) {
            if (args.empty()) return;
            Value handler = args[0];
            native::pin(interp, handler);
            // Called by Window::handleChar with the text after the edit; setText from a script
            // does not come through here.
            widget->onInput = [&interp, handler](const std::string& text) {
                native::TempRoots roots(interp);
                // The new string is known only to this local, so it is rooted for the length of
                // the handler call.
                Value argument = roots.push(native::makeString(interp, text));
                native::callFunction(interp, handler, &argument, 1, eventLocation());
            };
        });
    return Value();
}

// Serves the vertical and the horizontal layout, whose only script method is add. The widget joins
// the layout without a layout pass, and its window pointer is not set as Window::add would do.
template <typename L> Value listLayoutMember(MemberMaker& m, const std::shared_ptr<L>& layout) {
    if (!m.is("add")) return Value();
    return m.action([layout](const Args& args) {
        if (auto widget = handleArgument<Widget>(args, 0)) layout->add(widget);
    });
}

// Takes a widget, a row and a column, and goes through addCell because the grid's plain add would
// put everything at row 0, column 0.
Value gridMember(MemberMaker& m, const std::shared_ptr<GridLayout>& grid) {
    if (!m.is("add")) return Value();
    return m.action([grid](const Args& args) {
        auto widget = handleArgument<Widget>(args, 0);
        auto row = StrictArgs::int32(args, 1);
        auto column = StrictArgs::int32(args, 2);
        // All three must be usable, otherwise no cell is added.
        if (widget && row && column) grid->addCell(widget, *row, *column);
    });
}

} // namespace

// Finds the toolkit type behind the holder by trying each in turn, then lets that type's function
// match the name. A new handle type needs a line here, or all its members read as null.
Value getVeUIMember(Interpreter& interp, NativeHolderBase& holder, Name member) {
    MemberMaker maker(interp, member);
    if (auto app = holderOf<Application>(&holder)) return applicationMember(maker, app);
    if (auto window = holderOf<Window>(&holder)) return windowMember(maker, window);
    if (auto widget = holderOf<Widget>(&holder)) return widgetMember(maker, widget);
    if (auto layout = holderOf<VerticalLayout>(&holder)) return listLayoutMember(maker, layout);
    if (auto layout = holderOf<HorizontalLayout>(&holder)) return listLayoutMember(maker, layout);
    if (auto grid = holderOf<GridLayout>(&holder)) return gridMember(maker, grid);
    return Value();
}

} // namespace vesk
