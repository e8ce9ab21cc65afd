/*
 * Checks the preset sizes of widgets and the rectangles that the vertical, horizontal and grid
 * layouts assign. Most tests put widgets into a Window and cause a layout pass by adding a widget,
 * setting a layout, resizing or showing the window, then compare the bounds. The grid test calls
 * apply on the layout itself. The expected numbers come from a margin of 16 around the content and
 * a gap of 12 between neighbours.
 */
#include <gtest/gtest.h>

#include "stdlib/veui/GridLayout.h"
#include "stdlib/veui/HorizontalLayout.h"
#include "stdlib/veui/VerticalLayout.h"
#include "stdlib/veui/Window.h"

using namespace vesk::veui;

namespace {

struct Rects {
    int x, y, width, height;
};

// The checks do not stop at the first mismatch, so one call can report all four values. Failures
// point at this helper, not at the calling test.
void expectBounds(const Widget& widget, Rects want) {
    EXPECT_EQ(widget.bounds.x, want.x);
    EXPECT_EQ(widget.bounds.y, want.y);
    EXPECT_EQ(widget.bounds.width, want.width);
    EXPECT_EQ(widget.bounds.height, want.height);
}

// Three kinds with different preset sizes: the label is 200 by 28, the button 120 by 36 and the
// text box 200 by 36.
struct ThreeWidgets {
    std::shared_ptr<Widget> label = std::make_shared<Widget>(WidgetType::Label, "L");
    std::shared_ptr<Widget> button = std::make_shared<Widget>(WidgetType::Button, "B");
    std::shared_ptr<Widget> textBox = std::make_shared<Widget>(WidgetType::TextBox, "");
};

} // namespace

TEST(WidgetTest, KindPresets) {
    Widget label(WidgetType::Label, "");
    EXPECT_EQ(label.preferredWidth, 200);
    EXPECT_EQ(label.bounds.height, 28);
    EXPECT_EQ(label.background.a, 0);
    Widget progress(WidgetType::ProgressBar, "");
    EXPECT_EQ(progress.rangeValue, 50);
    EXPECT_EQ(progress.foreground.g, 0xe3);
    Widget plain(WidgetType::Panel, "");
    EXPECT_EQ(plain.preferredWidth, 100);
    EXPECT_EQ(plain.fontFamily, "Segoe UI");
}

TEST(LayoutTest, VerticalStacksAndWidensTextBoxes) {
    ThreeWidgets w;
    Window window("W", 800, 600);
    window.setLayout(std::make_shared<VerticalLayout>());
    window.add(w.label);
    window.add(w.button);
    window.add(w.textBox);
    // Each top is the previous top plus height plus gap: 16 + 28 + 12 = 56, then 56 + 36 + 12 =
    // 104. The text box spans 800 - 2 * 16 = 768.
    expectBounds(*w.label, {16, 16, 200, 28});
    expectBounds(*w.button, {16, 56, 120, 36});
    expectBounds(*w.textBox, {16, 104, 768, 36});
    // A narrow window limits widths and may make them negative: nothing is clamped.
    window.setSize(20, 100);
    // 20 - 2 * 16 = -12.
    EXPECT_EQ(w.button->bounds.width, -12);
}

TEST(LayoutTest, HorizontalPlacesSideBySide) {
    ThreeWidgets w;
    Window window("W", 800, 600);
    auto layout = std::make_shared<HorizontalLayout>();
    window.add(w.label);
    window.add(w.button);
    window.add(w.textBox);
    // Set after the widgets were added, so the layout has to take over those the window already
    // holds.
    window.setLayout(layout);
    expectBounds(*w.label, {16, 16, 200, 28});
    // Left edges run 16 + 200 + 12 = 228, then 228 + 120 + 12 = 360. Here the text box keeps its
    // preset width.
    expectBounds(*w.button, {228, 16, 120, 36});
    expectBounds(*w.textBox, {360, 16, 200, 36});
    window.setSize(800, 60);
    // The window leaves 60 - 2 * 16 = 28 for the height, less than the button's 36.
    EXPECT_EQ(w.button->bounds.height, 28);
}

TEST(LayoutTest, GridCellsAndTheirPositions) {
    auto grid = std::make_shared<GridLayout>(2, 2);
    auto a = std::make_shared<Widget>(WidgetType::Button, "a");
    auto b = std::make_shared<Widget>(WidgetType::Button, "b");
    auto outside = std::make_shared<Widget>(WidgetType::Button, "c");
    grid->addCell(a, 0, 0);
    grid->addCell(b, 1, 1);
    grid->addCell(outside, 3, -1);
    grid->apply(Rect{0, 0, 800, 600});
    // A cell is (800 - 32 - 12) / 2 = 378 wide and (600 - 32 - 12) / 2 = 278 high, so the next
    // column starts 390 further right and the next row 290 further down.
    expectBounds(*a, {16, 16, 378, 278});
    expectBounds(*b, {406, 306, 378, 278});
    // Row 3 and column -1 lie outside the 2 by 2 grid, yet the position is worked out by the same
    // steps: x is -374 and y is 886.
    expectBounds(*outside, {16 - 390, 16 + 3 * 290, 378, 278});
    ASSERT_EQ(grid->getWidgets().size(), 3u);
    EXPECT_EQ(grid->getWidgets()[1], b);

    // With zero rows there is no cell height to compute, and apply leaves the widget at its preset
    // bounds.
    auto empty = std::make_shared<GridLayout>(0, 4);
    auto untouched = std::make_shared<Widget>(WidgetType::Button, "u");
    empty->addCell(untouched, 0, 0);
    empty->apply(Rect{0, 0, 800, 600});
    expectBounds(*untouched, {0, 0, 120, 36});
}

// There are no expectations: the test passes by running to its end, so an overflow shows up only
// in a build that traps or reports it.
TEST(LayoutTest, ExtremeSizesDoNotOverflow) {
    auto widget = std::make_shared<Widget>(WidgetType::TextBox, "");
    Window window("W", INT32_MAX, INT32_MIN);
    window.add(widget);
    window.setLayout(std::make_shared<VerticalLayout>());
    window.setLayout(std::make_shared<HorizontalLayout>());
    auto grid = std::make_shared<GridLayout>(INT32_MAX, 1);
    grid->addCell(widget, INT32_MAX, INT32_MIN);
    window.setLayout(grid);
    window.setSize(INT32_MIN, INT32_MAX);
}

TEST(LayoutTest, AddingToALayoutWaitsForTheNextLayout) {
    Window window("W", 800, 600);
    auto layout = std::make_shared<VerticalLayout>();
    window.setLayout(layout);
    auto button = std::make_shared<Widget>(WidgetType::Button, "B");
    layout->add(button);
    // The widget went to the layout directly, so the window had no cause to lay out and the preset
    // bounds remain until show.
    expectBounds(*button, {0, 0, 120, 36});
    window.show();
    expectBounds(*button, {16, 16, 120, 36});
    // setWidth sticks for a button but a text box always takes the full width.
    button->preferredWidth = 50;
    window.layoutChildren();
    EXPECT_EQ(button->bounds.width, 50);
}

TEST(LayoutTest, SettingALayoutTwiceAddsWidgetsTwice) {
    Window window("W", 800, 600);
    window.add(std::make_shared<Widget>(WidgetType::Button, "B"));
    auto layout = std::make_shared<VerticalLayout>();
    window.setLayout(layout);
    // Every setLayout hands the window's widgets to the layout without looking for ones already
    // there, so one button ends up as two entries.
    window.setLayout(layout);
    EXPECT_EQ(layout->getWidgets().size(), 2u);
}
