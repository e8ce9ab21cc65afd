/*
 * Stacks widgets downwards, each starting where the previous one's preferred height plus spacing
 * ends. From y 16, a height of 36 and spacing 12 put the next at 64. Null entries take no space.
 */
#include "stdlib/veui/VerticalLayout.h"

#include <algorithm>

namespace vesk::veui {

void VerticalLayout::apply(const Rect& rect) {
    int64_t available = int64_t(rect.width) - 2 * int64_t(padding);
    int64_t y = int64_t(rect.y) + padding;
    for (const auto& widget : widgets) {
        if (!widget) continue;
        bool fullWidth = widget->type == WidgetType::TextBox || widget->type == WidgetType::ProgressBar;
        int64_t width = fullWidth ? available : std::min<int64_t>(widget->preferredWidth, available);
        widget->bounds = Rect{int32_t(int64_t(rect.x) + padding), int32_t(y), int32_t(width), widget->preferredHeight};
        y += int64_t(widget->preferredHeight) + spacing;
    }
}

} // namespace vesk::veui
