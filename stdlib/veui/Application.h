#pragma once

#include <memory>
#include <string>
#include <vector>

#include "stdlib/veui/Window.h"

namespace vesk::veui {

// The application: its windows and whether it runs. The most recently constructed one is the
// current application until it is destroyed.
class Application {
public:
    explicit Application(std::string name) : name(std::move(name)) { instance_ = this; }
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    void registerWindow(std::shared_ptr<Window> window) { windows.push_back(std::move(window)); }
    bool hasVisibleWindows() const;
    // Marks the application running and returns at once; prints the headless start-up line
    // when VESK_HEADLESS is "1". Nothing happens while it already runs.
    void run();
    void quit() { running = false; }

    std::string name;
    std::vector<std::shared_ptr<Window>> windows;
    bool running = false;

    static Application* instance_;
};

} // namespace vesk::veui
