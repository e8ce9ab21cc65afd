#pragma once

#include "stdlib/veui/Layout.h"

namespace vesk::veui {

// Widgets one below the other; text boxes and progress bars take the full width.
class VerticalLayout : public Layout {
public:
    VerticalLayout() : Layout(0) {}
    void add(std::shared_ptr<Widget> widget) override { widgets.push_back(std::move(widget)); }
    void apply(const Rect& rect) override;
    const std::vector<std::shared_ptr<Widget>>& getWidgets() const override { return widgets; }

    std::vector<std::shared_ptr<Widget>> widgets;
};

} // namespace vesk::veui
