/*
 * Covers colour parsing, the running state of an Application and its current instance, the console
 * dialogs, and how a Window routes mouse and character input. Input tests call the window's
 * handlers directly, so press, release and typing happen in exactly the written order. The
 * application tests touch state shared by the whole process, namely the VESK_HEADLESS variable and
 * Application::instance_. Where printed text is the result, stdout is captured around the calls.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "stdlib/veui/Application.h"
#include "stdlib/veui/Color.h"
#include "stdlib/veui/Dialogs.h"
#include "stdlib/veui/VerticalLayout.h"

using namespace vesk::veui;

TEST(ColorTest, FromHex) {
    // "#1e1e2e" splits into 0x1e = 30, 30 and 0x2e = 46. The empty and the seven-digit text give
    // opaque white. In "#12zzzz" the number ends at the first z, so the whole value is 0x12 = 18
    // and lands in blue.
    struct Case {
        const char* text;
        int r, g, b;
    } cases[] = {
        {"#1e1e2e", 30, 30, 46}, {"ff0000", 255, 0, 0},   {"#fff", 255, 255, 255},
        {"", 255, 255, 255},     {"#1234567", 255, 255, 255}, {"#12zzzz", 0, 0, 18},
    };
    for (const Case& c : cases) {
        Color color = Color::fromHex(c.text);
        EXPECT_EQ(color.r, c.r) << c.text;
        EXPECT_EQ(color.g, c.g) << c.text;
        EXPECT_EQ(color.b, c.b) << c.text;
        EXPECT_EQ(color.a, 255) << c.text;
    }
    // Six characters with no leading hex digit leave nothing to convert, so the exception of
    // std::stoul reaches the caller.
    EXPECT_THROW(Color::fromHex("#zz0000"), std::invalid_argument);
    try {
        Color::fromHex("zzzzzz");
    } catch (const std::invalid_argument& error) {
        // This is the message libstdc++ gives; another standard library may word it differently.
        EXPECT_STREQ(error.what(), "stoul");
    }
}

TEST(ApplicationTest, HeadlessLinePrintedOnceAndAgainAfterQuit) {
    const char* line = "[VeUI] Running in headless mode for testing. Application started successfully.\n";
    setenv("VESK_HEADLESS", "1", 1);
    Application app("A");
    testing::internal::CaptureStdout();
    app.run();
    // The second run must add nothing: the captured text is compared with a single copy of the
    // line.
    app.run();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
    app.quit();
    testing::internal::CaptureStdout();
    app.run();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
    // These values do not count as "1". The quit before each run matters, since it lets the line
    // be printed again and so shows that the silence comes from the value.
    for (const char* value : {"true", "01"}) {
        setenv("VESK_HEADLESS", value, 1);
        app.quit();
        testing::internal::CaptureStdout();
        app.run();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    // The environment outlives the test, and later tests in this process also call run.
    unsetenv("VESK_HEADLESS");
}

TEST(ApplicationTest, ClosingTheLastVisibleWindowStopsTheApplication) {
    Application app("A");
    auto one = std::make_shared<Window>("1", 100, 100);
    auto two = std::make_shared<Window>("2", 100, 100);
    app.registerWindow(one);
    app.registerWindow(two);
    one->show();
    two->show();
    // run returns here while the application still counts as running, so the windows can be closed
    // from the test.
    app.run();
    one->close();
    EXPECT_TRUE(app.running);
    two->close();
    EXPECT_FALSE(app.running);
}

TEST(ApplicationTest, CurrentApplicationIsTheNewestAlive) {
    auto first = std::make_unique<Application>("1");
    EXPECT_EQ(Application::instance_, first.get());
    {
        Application second("2");
        EXPECT_EQ(Application::instance_, &second);
    }
    // Destroying the second application clears the pointer; it does not go back to the first one,
    // which is still alive.
    EXPECT_EQ(Application::instance_, nullptr);
    first.reset();
    EXPECT_EQ(Application::instance_, nullptr);
    // Windows outliving their application close without touching it.
    auto window = std::make_shared<Window>("w", 10, 10);
    {
        Application app("3");
        app.registerWindow(window);
    }
    window->close();
}

TEST(DialogTest, MessageBoxPrintsOneLine) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(showMessageBox("Title", ""), 1);
    EXPECT_EQ(showMessageBox("T", "hello"), 1);
    // An empty message still leaves the blank after the title.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Title] \n[T] hello\n");
    EXPECT_EQ(showFileDialogOpen(), "");
}

TEST(WindowInputTest, ClicksReachTheWidgetPressedAndReleasedOnIt) {
    Window window("W", 800, 600);
    window.setLayout(std::make_shared<VerticalLayout>());
    auto button = std::make_shared<Widget>(WidgetType::Button, "B");
    int clicks = 0;
    button->onClick = [&] { ++clicks; };
    window.add(button); // at (16, 16, 120, 36)
    window.handleMouseMove(20, 20);
    EXPECT_TRUE(button->hovered);
    window.handleMouseMove(500, 500);
    EXPECT_FALSE(button->hovered);
    window.handleMouseDown(16, 52); // both edges count as inside
    EXPECT_TRUE(button->pressed);
    EXPECT_EQ(window.focusedWidget, button);
    // 136 is the right edge, 16 + 120, so the release still falls on the pressed button and
    // completes the click.
    window.handleMouseUp(136, 16);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->pressed);

    window.handleMouseDown(20, 20);
    window.handleMouseDown(700, 500); // outside: focus cleared, pressed widget kept
    EXPECT_EQ(window.focusedWidget, nullptr);
    EXPECT_EQ(window.pressedWidget, button);
    // A release away from the pressed widget gives no click but still clears pressedWidget, so a
    // later release cannot finish the old press.
    window.handleMouseUp(700, 500);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(window.pressedWidget, nullptr);
}

TEST(WindowInputTest, FocusedTextBoxTakesCharacters) {
    Window window("W", 800, 600);
    auto box = std::make_shared<Widget>(WidgetType::TextBox, "");
    std::vector<std::string> seen;
    box->onInput = [&](const std::string& text) { seen.push_back(text); };
    window.add(box); // no layout: keeps (0, 0, 200, 36)
    window.handleChar('x');
    EXPECT_TRUE(seen.empty()); // nothing focused yet
    window.handleMouseDown(5, 5);
    window.handleChar(8); // backspace on empty text: no callback
    window.handleChar('a');
    // 0x263A & 0xFF is 0x3A, the colon.
    window.handleChar(0x263A); // the low byte only
    window.handleChar(10);     // other control codes are ignored
    window.handleChar(8);
    EXPECT_EQ(box->text, "a");
    // The callback gets the whole text after each change: "a", then "a:", then "a" once the
    // backspace removes the colon. The ignored characters leave no entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a:", "a"}));
}
