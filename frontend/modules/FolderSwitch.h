#pragma once

#include <string>
#include <utility>

namespace vesk {

// Makes another folder the one that module names are resolved from while a module file loads,
// and restores the earlier one however the load ends.
class FolderSwitch {
public:
    FolderSwitch(std::string& current, std::string next) : current_(current), saved_(std::move(current)) {
        current_ = std::move(next);
    }
    ~FolderSwitch() { current_ = std::move(saved_); }
    FolderSwitch(const FolderSwitch&) = delete;
    FolderSwitch& operator=(const FolderSwitch&) = delete;

private:
    std::string& current_;
    std::string saved_;
};

} // namespace vesk
