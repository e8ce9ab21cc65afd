#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vesk {

class WebStyleDeclStmt;

// Widths of the mobile and tablet media blocks; the desktop block is always 1200px.
struct WebCSSBreakpoints {
    std::string mobile;
    std::string tablet;
};

// Turns style declarations into stylesheet text. Selectors and values are written as given;
// property names go from camel case to kebab case.
class WebCSS {
public:
    static std::string compileAllStyles(const std::vector<std::shared_ptr<WebStyleDeclStmt>>& styles,
                                        const WebCSSBreakpoints& breakpoints);
    static std::string compileStyle(const WebStyleDeclStmt& declaration, const WebCSSBreakpoints& breakpoints);
    static std::string camelToKebab(const std::string& name);
};

} // namespace vesk
