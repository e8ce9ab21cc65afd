#pragma once

#include "stdlib/veui/Layout.h"

namespace vesk::veui {

// Widgets side by side at their preferred widths; heights are limited to the rectangle.
class HorizontalLayout : public Layout {
public:
    HorizontalLayout() : Layout(1) {}
    void add(std::shared_ptr<Widget> widget) override { widgets.push_back(std::move(widget)); }
    void apply(const Rect& rect) override;
    const std::vector<std::shared_ptr<Widget>>& getWidgets() const override { return widgets; }

    std::vector<std::shared_ptr<Widget>> widgets;
};

} // namespace vesk::veui
