#include "frontend/SourceLocation.h"

#include <mutex>
#include <unordered_set>

namespace vesk {

namespace {

// Node-based set: the strings never move, so their addresses are stable handles.
struct PathTable {
    std::mutex lock;
    std::unordered_set<std::string> paths;
    const std::string* empty = &*paths.emplace().first;
};

PathTable& table() {
    static PathTable* instance = new PathTable(); // never destroyed: locations may outlive statics
    return *instance;
}

} // namespace

FilePath::FilePath() : text_(table().empty) {}

FilePath::FilePath(std::string_view path) {
    PathTable& t = table();
    if (path.empty()) {
        text_ = t.empty;
        return;
    }
    std::lock_guard<std::mutex> guard(t.lock);
    text_ = &*t.paths.emplace(path).first;
}

} // namespace vesk
