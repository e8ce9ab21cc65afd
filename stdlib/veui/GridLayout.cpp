/*
 * Divides the rectangle, less padding and gaps, into equal cells and writes each widget's bounds
 * from its cell's row and column.
 */
#include "stdlib/veui/GridLayout.h"

namespace vesk::veui {

void GridLayout::apply(const Rect& rect) {
    if (rows <= 0 || columns <= 0 || cells.empty()) return;
    // A width of 400 with padding 16, spacing 12 and 2 columns gives (400 - 32 - 12) / 2 = 178;
    // column 1 then starts at 16 + 190 = 206 and ends at 384.
    int64_t cellWidth = (int64_t(rect.width) - 2 * int64_t(padding) - (int64_t(columns) - 1) * spacing) / columns;
    int64_t cellHeight = (int64_t(rect.height) - 2 * int64_t(padding) - (int64_t(rows) - 1) * spacing) / rows;
    // Narrowed like the 32-bit sizes they stand for.
    cellWidth = int32_t(cellWidth);
    cellHeight = int32_t(cellHeight);
    for (const GridCell& cell : cells) {
        if (!cell.widget) continue;
        int64_t x = int64_t(rect.x) + padding + int64_t(cell.column) * (cellWidth + spacing);
        int64_t y = int64_t(rect.y) + padding + int64_t(cell.row) * (cellHeight + spacing);
        cell.widget->bounds = Rect{int32_t(x), int32_t(y), int32_t(cellWidth), int32_t(cellHeight)};
    }
}

const std::vector<std::shared_ptr<Widget>>& GridLayout::getWidgets() const {
    // Rebuilt on each call, so a reference returned earlier shows the new contents. Null widgets
    // stay in the list.
    widgetCache.clear();
    for (const GridCell& cell : cells) widgetCache.push_back(cell.widget);
    return widgetCache;
}

} // namespace vesk::veui
