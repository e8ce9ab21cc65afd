#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "stdlib/veui/Color.h"
#include "stdlib/veui/Rect.h"
#include "stdlib/veui/WidgetType.h"

namespace vesk::veui {

class Window;

// One control of a window; always owned through shared pointers.
class Widget : public std::enable_shared_from_this<Widget> {
public:
    Widget(WidgetType type, std::string text);
    virtual ~Widget() = default;

    // Replaces the text; no input callback runs.
    void setText(std::string newText) { text = std::move(newText); }
    void requestRepaint() {}

    WidgetType type;
    std::string text;
    Rect bounds{0, 0, 100, 32};
    int32_t preferredWidth = 100;
    int32_t preferredHeight = 32;
    std::string fontFamily = "Segoe UI";
    int32_t fontSize = 15;
    Color background{0x31, 0x32, 0x44, 255};
    Color foreground{0xcd, 0xd6, 0xf4, 255};
    bool customBackground = false;
    bool customForeground = false;
    bool hovered = false;
    bool pressed = false;
    bool stateFlag = false;
    int32_t rangeValue = 0;
    int32_t rangeMin = 0;
    int32_t rangeMax = 100;
    std::function<void()> onClick;
    std::function<void(const std::string&)> onInput;
    // The window the widget was last added to; owns nothing and is never cleared.
    Window* window = nullptr;
};

} // namespace vesk::veui
