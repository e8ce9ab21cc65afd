/*
 * Compiles small web programs and checks the generated HTML page and script. Most tests hand
 * source text to Compiled, which lexes, parses and compiles it and keeps the script after the
 * runtime text in body; a few build syntax nodes by hand for shapes that are awkward to write as
 * source. The page tests cover the fixed HTML, the choice of the mounted component, routes and
 * scoping, and the component tests cover props, state, attributes and text. Since the checks
 * compare exact output, a change in generated spacing also shows up here.
 */
#include "WebTestSupport.h"

#include "frontend/ast/AST.h"

using namespace vesk;
using vesk::webtest::Compiled;
using vesk::webtest::contains;

TEST(WebCompilerPage, PageIsFixedApartFromItsThreeArguments) {
    DiagnosticEngine engine;
    WebCompiler compiler(engine);
    EXPECT_EQ(compiler.generateHTML("T", "s.css", "a.js"),
              "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n  <meta charset=\"UTF-8\">\n"
              "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
              "  <title>T</title>\n  <link rel=\"stylesheet\" href=\"s.css\">\n</head>\n<body>\n"
              "  <div id=\"root\"></div>\n  <script defer src=\"a.js\"></script>\n</body>\n</html>\n");
    EXPECT_EQ(compiler.getMicroRuntime(), std::string(browserRuntimeText()));
}

// The header check uses rfind with position 0, which can only match at the very start of the text.
TEST(WebCompilerPage, RuntimeOpensWithItsHeaderAndEndsWithAnEmptyLine) {
    std::string runtime(browserRuntimeText());
    EXPECT_EQ(runtime.rfind("/*\n * Vesk Web Micro-Reactive Runtime\n * Direct Browser Execution - Zero External "
                            "Dependencies\n */\n",
                            0),
              0u);
    EXPECT_TRUE(runtime.ends_with(";\n\n"));
    EXPECT_TRUE(contains(runtime,
                         "global.vesk = { reactive, effect, props, peek, element, text, when, forEach, router, mount };"));
}

// A program without components still mounts something: the entry name given to compile(), which
// Compiled sets to "App". The helper function leaves no trace in the script.
TEST(WebCompilerPage, EmptyProgramMountsTheEntryName) {
    Compiled c("fn helper(): void {\n}\n");
    EXPECT_TRUE(c.result.success);
    EXPECT_EQ(c.body, "(function () {\nvesk.mount(\"#root\", App);\n})();\n");
    EXPECT_EQ(c.result.css, "");
    EXPECT_EQ(c.result.htmlCopy, c.result.html);
    EXPECT_EQ(c.result.jsCopy, c.result.js);
}

// A component named exactly App wins wherever it stands. Failing that, MainApp is taken over the
// later OtherApp, and with no such name the last component is mounted. The match is by case, so
// "app" does not count and Zed is chosen.
TEST(WebCompilerPage, RootComponentChoice) {
    struct Case {
        const char* source;
        const char* mounted;
    } cases[] = {
        {"component Home:\n    \"h\"\ncomponent App:\n    \"a\"\n", "App"},
        {"component Main:\n    \"m\"\ncomponent Other:\n    \"o\"\n", "Other"},
        {"component Dashboard:\n    \"d\"\ncomponent MainApp:\n    \"m\"\ncomponent OtherApp:\n    \"o\"\n", "MainApp"},
        {"component app:\n    \"a\"\ncomponent Zed:\n    \"z\"\n", "Zed"},
    };
    for (const auto& c : cases) {
        Compiled compiled(c.source);
        EXPECT_TRUE(compiled.body.ends_with(std::string("vesk.mount(\"#root\", ") + c.mounted + ");\n})();\n")) << c.source;
    }
}

// With routes present, a generated VeskRouterApp becomes the mounted function and the components
// appear only as values in its path table.
TEST(WebCompilerPage, RoutesMountTheRouterInsteadOfAComponent) {
    Compiled c("component Home:\n    \"h\"\ncomponent About:\n    \"a\"\nroute \"/\": Home\nroute \"/about\": About\n");
    EXPECT_TRUE(contains(c.body, "function VeskRouterApp() {\n  return vesk.router({\n    \"/\": Home,\n"
                                 "    \"/about\": About\n  });\n}\n\nvesk.mount(\"#root\", VeskRouterApp);\n"));
    EXPECT_FALSE(contains(c.body, "vesk.mount(\"#root\", Home)"));
}

// A component named like a browser global must neither replace it for the runtime nor be
// exported over it.
TEST(WebCompilerPage, ComponentsStandInAScopeOfTheirOwn) {
    // Map is the name of a JavaScript built-in that the runtime may need. The wrapping function
    // keeps the component's Map local, and the export is skipped when window already has that
    // name.
    Compiled c("component Map(label):\n    \"m\"\ncomponent App:\n    Map label=\"x\"\n");
    EXPECT_TRUE(c.body.starts_with("(function () {\nfunction Map(..._args) {\n")) << c.body;
    EXPECT_TRUE(c.body.ends_with("vesk.mount(\"#root\", App);\n})();\n")) << c.body;
    EXPECT_TRUE(contains(c.body, "if (typeof window !== 'undefined' && !(\"Map\" in window)) window.Map = Map;\n"));
    // The generated props check must say window.Node, because a bare Node would resolve to a
    // component of that name in the same scope.
    EXPECT_FALSE(contains(c.body, "instanceof Node"));
}

TEST(WebCompilerPage, RouteWithoutTargetOrBodyShowsNothing) {
    DiagnosticEngine engine;
    // The route has neither a target component nor any body statements, so the table entry must be
    // null to remain a valid object value.
    Program program({std::make_shared<WebRouteStmt>("/empty", nullptr, StmtList(), SourceLocation())}, {});
    WebCompiler compiler(engine);
    std::string js = compiler.compile(program, "App").js;
    EXPECT_TRUE(contains(js, "    \"/empty\": null\n"));
}

// One compiler object is used twice, so whatever the first compile() collected must be cleared
// before the second. A leftover First would show up as a function in the second script.
TEST(WebCompilerPage, SecondCompileCollectsOnlyTheSecondProgram) {
    DiagnosticEngine engine;
    WebCompiler compiler(engine);
    Program first({std::make_shared<ComponentDeclStmt>("First", std::vector<Parameter>(),
                                                       std::vector<std::pair<std::string, ExprPtr>>(), StmtList(),
                                                       SourceLocation())},
                  {});
    Program second({std::make_shared<ComponentDeclStmt>("Second", std::vector<Parameter>(),
                                                        std::vector<std::pair<std::string, ExprPtr>>(), StmtList(),
                                                        SourceLocation())},
                   {});
    compiler.compile(first, "App");
    std::string js = compiler.compile(second, "App").js;
    EXPECT_FALSE(contains(js, "function First("));
    // "App" names no component here, so the only one collected from the second program is mounted.
    EXPECT_TRUE(contains(js, "function Second(") && contains(js, "vesk.mount(\"#root\", Second);"));
}

// A component can be called with one props object or with positional values. Counter({label: "n"})
// uses the object as it is and start becomes 0 through the default; Counter(5, "n") is turned into
// { start: 5, label: "n" }. A single DOM node is an object too, hence the Node test that sends it
// down the positional path.
TEST(WebComponent, PropsBlockWithDefaults) {
    Compiled c("component Counter(start: int = 0, label):\n    \"x\"\n");
    EXPECT_TRUE(contains(c.body, "function Counter(..._args) {\n  let _props = (_args.length === 1 && typeof _args[0] === "
                                 "'object' && _args[0] !== null && !(_args[0] instanceof window.Node))\n    ? _args[0]\n"
                                 "    : { start: _args[0], label: _args[1] };\n"
                                 "  _props = vesk.props(_props || {}, (_props) => {\n    let { start = 0, label } = _props;\n"
                                 "    return { start, label };\n  });\n  let { start, label } = vesk.peek(_props);\n"));
    EXPECT_TRUE(contains(c.body, "}\nif (typeof window !== 'undefined' && !(\"Counter\" in window)) window.Counter = "
                                 "Counter;\n\n"));
}

// Code that runs after the component is made reads a prop through the live props object;
// code that runs while it is made, and names bound inside the component, read the local.
TEST(WebComponent, PropReadsFollowWhenTheCodeRuns) {
    // Each body is placed inside component C(a), and expected is a fragment that shows how the
    // name a was written out there.
    struct Case {
        const char* body;
        const char* expected;
    };
    // State and let initialisers run while the component is made and read the plain a. Text,
    // handlers, effects and function bodies run later and read _props.a. A parameter, loop
    // variable or let called a hides the prop, so those rows expect the plain name again.
    const Case cases[] = {
        {"    state n = a\n    \"x\"\n", "    n: a\n"},
        {"    let b: int = a + 1\n    \"x\"\n", "  let b = (a + 1);\n"},
        {"    \"{a}\"\n", "  return () => (_props.a);\n"},
        {"    button onClick={a}:\n        \"x\"\n", "onClick: (e) => _props.a(e)"},
        {"    effect:\n        console.log(a)\n", "    console.log(_props.a);\n"},
        {"    fn f(): void {\n        console.log(a)\n    }\n    \"x\"\n", "    console.log(_props.a);\n"},
        {"    fn f(a: int): void {\n        console.log(a)\n    }\n    \"x\"\n", "    console.log(a);\n"},
        {"    p:\n        for: a in [1]:\n            \"{a}\"\n", "(a, _idx) => () => (a)"},
        {"    button onClick={a -> console.log(a)}:\n        \"x\"\n", "onClick: (a) => console.log(a)"},
        {"    effect:\n        let a: int = 2\n        console.log(a)\n", "    console.log(a);\n"},
        {"    let a: int = 2\n    \"{a}\"\n", "  return () => (a);\n"},
    };
    for (const Case& test : cases) {
        Compiled c(std::string("component C(a):\n") + test.body);
        EXPECT_TRUE(contains(c.body, test.expected)) << test.body << "\n" << c.body;
    }
}

// State names have to be known before any body is translated; otherwise count in the earlier
// effect would come out as a bare, undeclared name.
TEST(WebComponent, StateDeclaredAfterAnEffectIsStillState) {
    Compiled c("component App:\n    effect:\n        console.log(count)\n    state count = 1\n    state twice = count * 2\n");
    EXPECT_TRUE(contains(c.body, "  const state = vesk.reactive({\n    count: 1,\n    twice: (state.count * 2)\n  });\n\n"));
    EXPECT_TRUE(contains(c.body, "  vesk.effect(() => {\n    console.log(state.count);\n  });\n\n"));
    // With nothing to render, the component still returns its wrapper element, with an empty child
    // list.
    EXPECT_TRUE(contains(c.body, "  return vesk.element(\"div\", { \"class\": \"vesk-App\" }, []);\n"));
}

// A single rendered item is returned as it is. Two or more need one parent, so they are wrapped in
// a div whose class is "vesk-" plus the component name.
TEST(WebComponent, RenderItemsAndWrapper) {
    Compiled one("component A:\n    \"only text\"\n");
    EXPECT_TRUE(contains(one.body, "  return \"only text\";\n"));
    Compiled two("component B:\n    p:\n        \"x\"\n    \"after\"\n");
    EXPECT_TRUE(contains(two.body, "  return vesk.element(\"div\", { \"class\": \"vesk-B\" }, [\n    vesk.element(\"p\", {\n"
                                   "}, [\n  \"x\"\n]),\n    \"after\"\n  ]);\n"));
}

TEST(WebComponent, AttributesAndEventHandlers) {
    // One element carries every handler shape. A function name is called with the event, a state
    // value or an assignment becomes a statement in braces, and a string, which cannot be run,
    // becomes an empty function. An attribute without a value is true, and one in braces becomes a
    // getter so that it can follow the state.
    Compiled c("component App:\n    state count = 0\n    fn handle(e: any): void {\n    }\n"
               "    div id=\"main\" hidden title={count} onClick={handle} onInput={count} onKeyDown=\"x\" onBlur={count = 0}:\n"
               "        br\n");
    EXPECT_TRUE(contains(c.body, "  \"id\": \"main\",\n"));
    EXPECT_TRUE(contains(c.body, "  \"hidden\": true,\n"));
    EXPECT_TRUE(contains(c.body, "  \"title\": () => state.count,\n"));
    EXPECT_TRUE(contains(c.body, "  onClick: (e) => handle(e),\n"));
    EXPECT_TRUE(contains(c.body, "  onInput: (e) => { state.count; },\n"));
    EXPECT_TRUE(contains(c.body, "  onKeyDown: () => {},\n"));
    EXPECT_TRUE(contains(c.body, "  onBlur: (e) => { state.count = 0; }\n}, [\n"));
    // An arrow whose body is an assignment gets a block body, and the assigned name is still
    // recognised as state.
    Compiled arrow("component App:\n    state name = \"\"\n    input onInput={e -> name = e.target.value}\n");
    EXPECT_TRUE(contains(arrow.body, "  onInput: (e) => {\n  state.name = e.target.value;\n}\n}, [\n"));
    EXPECT_TRUE(contains(c.body, "  vesk.element(\"br\", {\n  }, [\n  ])"));
}

// Only the attributes reach the call; the paragraph nested under Card does not appear in it.
TEST(WebComponent, ComponentUseIsACallWithItsAttributes) {
    Compiled c("component Card(title):\n    \"c\"\ncomponent App:\n    Card title=\"Hi\":\n        p:\n            \"lost\"\n");
    EXPECT_TRUE(contains(c.body, "  return Card({\"title\": \"Hi\"});\n"));
}

// A text holding just one expression returns the bare value, while a mixed text is joined with
// plus signs.
TEST(WebComponent, TextsBecomeGettersOrLiterals) {
    Compiled c("component App:\n    state count = 0\n    div:\n        \"{count}\"\n        \"Total: {n} items\"\n"
               "        \"{a}{b}\"\n");
    EXPECT_TRUE(contains(c.body, "  () => (state.count),\n"));
    EXPECT_TRUE(contains(c.body, "  () => \"Total: \" + (n) + \" items\",\n"));
    // Two expressions side by side join as text.
    EXPECT_TRUE(contains(c.body, "  () => \"\" + (a) + (b)\n"));
}

TEST(WebComponent, EmptyTextIsAnEmptyString) {
    DiagnosticEngine engine;
    WebCompiler compiler(engine);
    // A text node without parts must still yield a quoted literal, or the child list around it
    // would have a gap.
    WebTextStmt empty({}, SourceLocation());
    EXPECT_EQ(compiler.compileTextStmt(empty, true), "\"\"");
}
