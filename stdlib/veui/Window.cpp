/*
 * Keeps a window's widgets and layout in step and turns mouse and character input into widget
 * state and callbacks. A press picks the pressed and focused widget, the release decides on the
 * click, and characters go to the focused text box.
 */
#include "stdlib/veui/Window.h"

#include "stdlib/veui/Application.h"

namespace vesk::veui {

void Window::close() {
    visible = false;
    Application* current = Application::instance_;
    if (current && !current->hasVisibleWindows()) current->running = false;
}

void Window::add(std::shared_ptr<Widget> widget) {
    if (!widget) return;
    widget->window = this;
    // Kept here even when a layout is set, so that a later setLayout can hand the widget on.
    widgets.push_back(widget);
    if (layout) {
        layout->add(widget);
        layoutChildren();
    }
}

void Window::setLayout(std::shared_ptr<Layout> newLayout) {
    layout = std::move(newLayout);
    if (!layout) return;
    // A grid receives these through its plain add, so they all land in row 0, column 0.
    for (const auto& widget : widgets) layout->add(widget);
    layoutChildren();
}

void Window::handleMouseMove(int32_t x, int32_t y) {
    for (const auto& widget : inputWidgets()) {
        if (!widget) continue;
        bool inside = widget->bounds.contains(x, y);
        if (widget->hovered != inside) widget->hovered = inside;
    }
}

void Window::handleMouseDown(int32_t x, int32_t y) {
    // The first match in list order wins where widgets overlap.
    for (const auto& widget : inputWidgets()) {
        if (widget && widget->bounds.contains(x, y)) {
            widget->pressed = true;
            pressedWidget = widget;
            focusedWidget = widget;
            return;
        }
    }
    focusedWidget.reset();
}

void Window::handleMouseUp(int32_t x, int32_t y) {
    if (!pressedWidget) return;
    // Held for the call: the click handler may drop the window's own reference.
    std::shared_ptr<Widget> widget = pressedWidget;
    widget->pressed = false;
    // Releasing outside the widget cancels the click.
    if (widget->bounds.contains(x, y) && widget->onClick) widget->onClick();
    pressedWidget.reset();
}

void Window::handleChar(char32_t code) {
    std::shared_ptr<Widget> widget = focusedWidget;
    if (!widget || widget->type != WidgetType::TextBox) return;
    std::string text = widget->text;
    if (code == 8) {
        if (text.empty()) return;
        text.pop_back();
    } else if (code < 32) {
        return;
    } else {
        text += char(code & 0xff);
    }
    // Stored before the callback, so a handler that reads the widget sees the new text.
    widget->setText(text);
    if (widget->onInput) widget->onInput(text);
}

} // namespace vesk::veui
