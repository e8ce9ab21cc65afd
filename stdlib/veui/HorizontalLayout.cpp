/*
 * Places widgets left to right, each starting where the previous one's preferred width plus
 * spacing ends. From x 16, a width of 100 and spacing 12 put the next at 128.
 */
#include "stdlib/veui/HorizontalLayout.h"

#include <algorithm>

namespace vesk::veui {

void HorizontalLayout::apply(const Rect& rect) {
    int64_t available = int64_t(rect.height) - 2 * int64_t(padding);
    int64_t x = int64_t(rect.x) + padding;
    for (const auto& widget : widgets) {
        if (!widget) continue;
        int64_t height = std::min<int64_t>(widget->preferredHeight, available);
        widget->bounds = Rect{int32_t(x), int32_t(int64_t(rect.y) + padding), widget->preferredWidth, int32_t(height)};
        x += int64_t(widget->preferredWidth) + spacing;
    }
}

} // namespace vesk::veui
