#pragma once

namespace vesk::veui {

// Kinds of widget. Scripts create labels, buttons and text boxes; the other kinds carry only
// their size and colour presets.
enum class WidgetType : int {
    Label = 0,
    Button = 1,
    TextBox = 2,
    CheckBox = 3,
    Heading = 4,
    Image = 5,
    List = 6,
    Panel = 7,
    Slider = 8,
    ProgressBar = 9,
};

} // namespace vesk::veui
