/*
 * Builds the page, stylesheet and script of a web program. Compiling sorts the top-level
 * statements into components, styles and routes, held in members that the generators then read, so
 * the lists must be filled before the stylesheet or script is generated. The script is the browser
 * runtime followed by the components in source order and a single mount, of the router when there
 * are routes and of one chosen component otherwise.
 */
#include "web/WebCompiler.h"

#include "frontend/ast/AST.h"
#include "web/BrowserRuntime.h"
#include "web/JsString.h"
#include "web/WebCSS.h"

namespace vesk {

namespace {

bool endsWithApp(const std::string& name) {
    // The length test comes first because the subtraction is unsigned and would wrap for names
    // shorter than three characters.
    return name.size() >= 3 && name.compare(name.size() - 3, 3, "App") == 0;
}

// The component that the script mounts when it declares no routes.
std::string rootComponent(const std::vector<std::string>& names, const std::string& entryName) {
    if (names.empty()) return entryName;
    // Source order decides, not a preference for "App": with Main and then App declared and Main
    // as the entry name, Main is mounted.
    for (const auto& name : names)
        if (name == "App" || name == entryName) return name;
    for (const auto& name : names)
        if (endsWithApp(name)) return name;
    // The list cannot be empty here. With Card and then Page declared and no earlier match, Page
    // is mounted.
    return names.back();
}

} // namespace

// The engine is kept by reference, so it must outlive the compiler.
WebCompiler::WebCompiler(DiagnosticEngine& diagnostics) : diagnostics(diagnostics) {}

WebCompilationResult WebCompiler::compile(const Program& program, const std::string& entryName) {
    WebCompilationResult result;
    // Without this reset, a second compile on the same object would repeat the components, styles
    // and routes of the first program.
    routes.clear();
    styles.clear();
    components.clear();
    componentNames.clear();

    for (const auto& statement : program.statements) {
        if (!statement) continue;
        if (auto component = std::dynamic_pointer_cast<ComponentDeclStmt>(statement)) {
            // The name is read before the pointer is moved into the list, since the move leaves it
            // null.
            componentNames.push_back(component->name);
            components.push_back(std::move(component));
        } else if (auto style = std::dynamic_pointer_cast<WebStyleDeclStmt>(statement)) {
            styles.push_back(std::move(style));
        } else if (auto route = std::dynamic_pointer_cast<WebRouteStmt>(statement)) {
            routes.push_back(std::move(route));
        }
    }

    result.html = generateHTML("Vesk Web Application", "style.css", "app.js");
    result.htmlCopy = result.html;
    result.css = generateCSS();
    result.js = generateJS(entryName);
    result.jsCopy = result.js;
    result.success = true;
    return result;
}

std::string WebCompiler::generateHTML(const std::string& title, const std::string& cssHref, const std::string& jsSrc) {
    std::string page;
    page += "<!DOCTYPE html>\n";
    page += "<html lang=\"en\">\n";
    page += "<head>\n";
    page += "  <meta charset=\"UTF-8\">\n";
    page += "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n";
    page += "  <title>" + title + "</title>\n";
    page += "  <link rel=\"stylesheet\" href=\"" + cssHref + "\">\n";
    page += "</head>\n";
    page += "<body>\n";
    // The mount calls written by generateJS select this element as "#root", so the two must change
    // together.
    page += "  <div id=\"root\"></div>\n";
    page += "  <script defer src=\"" + jsSrc + "\"></script>\n";
    page += "</body>\n";
    page += "</html>\n";
    return page;
}

std::string WebCompiler::generateCSS() {
    WebCSSBreakpoints breakpoints;
    breakpoints.mobile = "640px";
    breakpoints.tablet = "1024px";
    return WebCSS::compileAllStyles(styles, breakpoints);
}

// The components, the router and the mount stand in a function scope of their own: a
// component may take the name of a browser global (Map, Node, String) without replacing it
// for the runtime or the page.
std::string WebCompiler::generateJS(const std::string& entryName) {
    // The runtime text has to come first because the code after it calls vesk.mount as it loads.
    std::string js(browserRuntimeText());
    js += "(function () {\n";
    for (const auto& component : components) js += compileComponent(*component);

    if (routes.empty()) {
        js += "vesk.mount(\"#root\", " + rootComponent(componentNames, entryName) + ");\n";
        return js + "})();\n";
    }
    js += "function VeskRouterApp() {\n";
    js += "  return vesk.router({\n";
    for (size_t i = 0; i < routes.size(); ++i) {
        js += "    " + jsString(routes[i]->path) + ": " + routeValue(*routes[i]);
        // The comma goes between entries only, so a single route has none and the last of several
        // has none.
        if (i + 1 < routes.size()) js += ",";
        js += "\n";
    }
    js += "  });\n";
    js += "}\n\n";
    js += "vesk.mount(\"#root\", VeskRouterApp);\n";
    return js + "})();\n";
}

// A route shows its target, else the first statement of its block; one with neither shows
// nothing (null), so the router object stays valid JavaScript.
std::string WebCompiler::routeValue(const WebRouteStmt& route) {
    // A target that translates to empty text falls through to the block, as if no target were
    // given.
    if (route.target) {
        std::string target = compileExpression(route.target, false);
        if (!target.empty()) return target;
    }
    if (!route.body.empty()) {
        std::string view = compileStatement(route.body.front(), 0, true);
        // The arrow function delays the view: it is built when the route is called, not while the
        // route table is being made.
        return "() => " + (view.empty() ? std::string("null") : view);
    }
    return "null";
}

std::string WebCompiler::getMicroRuntime() { return std::string(browserRuntimeText()); }

} // namespace vesk
