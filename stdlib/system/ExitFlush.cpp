/*
 * Holds the flushes of open writers in one mutex-guarded table, which runAll empties into the
 * output streams at the end of the process. A writer keeps the token from add and hands it to
 * remove.
 */
#include "stdlib/system/ExitFlush.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>

namespace vesk::stdlib {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<ExitFlush::Token, std::function<void()>> flushes;
    ExitFlush::Token next = 1;
};

Registry& registry() {
    static Registry* instance = new Registry; // never destroyed: writers may unregister during exit
    return *instance;
}

} // namespace

ExitFlush::Token ExitFlush::add(std::function<void()> flush) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    Token token = r.next++;
    r.flushes.emplace(token, std::move(flush));
    return token;
}

void ExitFlush::remove(Token token) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.flushes.erase(token);
}

void ExitFlush::runAll() {
    std::map<Token, std::function<void()>> flushes;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        // Copied so the flushes run without the lock: one that calls add or remove would otherwise
        // deadlock.
        flushes = r.flushes;
    }
    // Tokens only grow, so map order is registration order.
    for (auto& [token, flush] : flushes) flush();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}

} // namespace vesk::stdlib
