#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "stdlib/veui/Layout.h"
#include "stdlib/veui/Widget.h"

namespace vesk::veui {

// A top-level window kept in memory: it owns its widgets and layout, lays them out and routes
// input events to them. No native window is ever opened.
class Window {
public:
    Window(std::string title, int32_t width, int32_t height)
        : title(std::move(title)), width(width), height(height) {}
    // Closes first, so the current application notices its last visible window going away.
    ~Window() { close(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void show() {
        visible = true;
        layoutChildren();
    }
    void hide() { visible = false; }
    // Hides the window; the current application stops running when no window of it is visible.
    void close();
    void setTitle(const std::string& newTitle) { title = newTitle; }
    void setSize(int32_t newWidth, int32_t newHeight) {
        width = newWidth;
        height = newHeight;
        layoutChildren();
    }
    void setMinSize(int32_t newMinWidth, int32_t newMinHeight) {
        minWidth = newMinWidth;
        minHeight = newMinHeight;
    }
    void setResizable(bool value) { resizable = value; }
    void center() {}
    void repaint() {}
    void paint(void*) {}
    void initNativeWindow() {}
    void layoutChildren() {
        if (layout) layout->apply(Rect{0, 0, width, height});
    }
    void add(std::shared_ptr<Widget> widget);
    // Hands every widget already added to the new layout, then lays out.
    void setLayout(std::shared_ptr<Layout> newLayout);

    // Input entry points (no native event source calls them in this build).
    void handleResize(int32_t newWidth, int32_t newHeight) { setSize(newWidth, newHeight); }
    void handleMouseMove(int32_t x, int32_t y);
    void handleMouseDown(int32_t x, int32_t y);
    void handleMouseUp(int32_t x, int32_t y);
    void handleChar(char32_t code);
    void handleKeyDown(int) {}

    std::string title;
    int32_t width;
    int32_t height;
    int32_t minWidth = 200;
    int32_t minHeight = 150;
    bool resizable = true;
    bool visible = false;
    void* nativeHandle = nullptr;
    std::shared_ptr<Layout> layout;
    std::vector<std::shared_ptr<Widget>> widgets;
    std::shared_ptr<Widget> focusedWidget;
    std::shared_ptr<Widget> pressedWidget;

private:
    // The layout's widgets when a layout is set, else the window's own.
    const std::vector<std::shared_ptr<Widget>>& inputWidgets() const {
        return layout ? layout->getWidgets() : widgets;
    }
};

} // namespace vesk::veui
