#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "stdlib/veui/Rect.h"
#include "stdlib/veui/Widget.h"

namespace vesk::veui {

// Places widgets inside a rectangle. Arithmetic is done in 64 bits and the results narrowed,
// so extreme sizes wrap instead of overflowing.
class Layout {
public:
    explicit Layout(int kind) : kind(kind) {}
    virtual ~Layout() = default;
    virtual void add(std::shared_ptr<Widget> widget) = 0;
    virtual void apply(const Rect& rect) = 0;
    virtual const std::vector<std::shared_ptr<Widget>>& getWidgets() const = 0;

    int kind; // 0 vertical, 1 horizontal, 2 grid
    int32_t padding = 16;
    int32_t spacing = 12;
};

} // namespace vesk::veui
