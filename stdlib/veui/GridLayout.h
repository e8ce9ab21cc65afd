#pragma once

#include "stdlib/veui/Layout.h"

namespace vesk::veui {

struct GridCell {
    std::shared_ptr<Widget> widget;
    int32_t row = 0;
    int32_t column = 0;
};

// Equal cells in rows and columns. Cells are placed by their own row and column, also outside
// the grid; several cells may share one position.
class GridLayout : public Layout {
public:
    GridLayout(int32_t rows, int32_t columns) : Layout(2), rows(rows), columns(columns) {}
    // Puts the widget at row 0, column 0.
    void add(std::shared_ptr<Widget> widget) override { cells.push_back(GridCell{std::move(widget), 0, 0}); }
    void addCell(std::shared_ptr<Widget> widget, int32_t row, int32_t column) {
        cells.push_back(GridCell{std::move(widget), row, column});
    }
    void apply(const Rect& rect) override;
    // The widgets of the cells, in cell order.
    const std::vector<std::shared_ptr<Widget>>& getWidgets() const override;

    int32_t rows;
    int32_t columns;
    std::vector<GridCell> cells;

private:
    mutable std::vector<std::shared_ptr<Widget>> widgetCache;
};

} // namespace vesk::veui
