/*
 * Gives a new widget its starting size and, for some kinds, its own colours, before any layout has
 * run. The size goes into both the bounds, which hit testing reads, and the preferred size, which
 * the vertical and horizontal layouts read.
 */
#include "stdlib/veui/Widget.h"

namespace vesk::veui {

namespace {

void presetSize(Widget& widget, int32_t width, int32_t height) {
    widget.bounds.width = widget.preferredWidth = width;
    widget.bounds.height = widget.preferredHeight = height;
}

} // namespace

Widget::Widget(WidgetType type, std::string text) : type(type), text(std::move(text)) {
    switch (type) {
    case WidgetType::Label:
        presetSize(*this, 200, 28);
        background = Color{0x18, 0x18, 0x25, 0};
        break;
    case WidgetType::Button: presetSize(*this, 120, 36); break;
    case WidgetType::TextBox:
        presetSize(*this, 200, 36);
        background = Color{0x1e, 0x1e, 0x2e, 255};
        break;
    case WidgetType::Heading:
        presetSize(*this, 150, 28);
        background = Color{0x18, 0x18, 0x25, 0};
        break;
    case WidgetType::ProgressBar:
        presetSize(*this, 200, 20);
        foreground = Color{0xa6, 0xe3, 0xa1, 255};
        rangeValue = 50;
        break;
    // The remaining kinds keep the member defaults of 100 by 32.
    default: break;
    }
}

} // namespace vesk::veui
