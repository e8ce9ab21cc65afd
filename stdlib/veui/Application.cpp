/*
 * Tracks the current application and its windows; run only sets a flag and does not block.
 */
#include "stdlib/veui/Application.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vesk::veui {

Application* Application::instance_ = nullptr;

Application::~Application() {
    // An older application destroyed after a newer one was constructed must leave the pointer to
    // the newer one alone.
    if (instance_ == this) instance_ = nullptr;
    windows.clear();
}

bool Application::hasVisibleWindows() const {
    for (const auto& window : windows)
        if (window && window->visible) return true;
    return false;
}

void Application::run() {
    if (running) return;
    running = true;
    const char* headless = std::getenv("VESK_HEADLESS");
    if (headless && std::strcmp(headless, "1") == 0) {
        std::fputs("[VeUI] Running in headless mode for testing. Application started successfully.\n", stdout);
        std::fflush(stdout);
    }
}

} // namespace vesk::veui
