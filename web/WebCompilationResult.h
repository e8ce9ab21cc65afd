#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vesk {

// The three texts of a compiled web application. A default result is a failure with no text;
// the project build fills `errorMessage` on its own failure paths.
struct WebCompilationResult {
    bool success = false;
    std::string html;
    std::string css;
    std::string js;
    std::string htmlCopy;
    std::string jsCopy;
    std::vector<std::pair<std::string, std::string>> stringPairs;
    std::string errorMessage;
};

} // namespace vesk
