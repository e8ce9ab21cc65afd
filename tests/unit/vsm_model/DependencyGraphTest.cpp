/*
 * Builds small dependency graphs by hand and compares what `printTree` and `toJson` write with the
 * exact expected text. Each test names the root first, then feeds nodes through `add`; the tree
 * tests read the result back as one string. Nodes refer to their dependencies by name, so a graph
 * may hold names without a node, cycles or very long chains.
 */
#include "vsm/model/DependencyGraph.h"

#include <gtest/gtest.h>

#include <sstream>

using vsm::DependencyGraph;
using vsm::DependencyNode;

namespace {

// `graph.root` has to be set before this is called, because `isRoot` comes from comparing the two
// names. The parsed version is dereferenced unchecked, so `version` must be a valid version text.
void add(DependencyGraph& graph, const std::string& name, const char* version, std::vector<std::string> deps) {
    DependencyNode node;
    node.name = name;
    node.version = *vsm::Version::parse(version);
    node.dependencies = std::move(deps);
    node.isRoot = name == graph.root;
    graph.addNode(std::move(node));
}

std::string tree(const DependencyGraph& graph) {
    std::ostringstream out;
    graph.printTree(out);
    return out.str();
}

}  // namespace

TEST(DependencyGraphOutput, PrintsTheTree) {
    DependencyGraph graph;
    graph.root = "app";
    add(graph, "app", "0.1.0", {"web", "log", "ghost"});
    add(graph, "web", "2.1.0", {"url", "log"});
    add(graph, "url", "1.0.3", {});
    add(graph, "log", "0.4.1", {});
    // `log` is reached twice but is no ancestor of itself, so both places print it in full.
    // `ghost` has no node and so shows no version.
    EXPECT_EQ(tree(graph),
              "app\n"
              "├── web 2.1.0\n"
              "│   ├── url 1.0.3\n"
              "│   └── log 0.4.1\n"
              "├── log 0.4.1\n"
              "└── ghost\n");
}

TEST(DependencyGraphOutput, EdgeTrees) {
    DependencyGraph empty;
    EXPECT_EQ(tree(empty), "(empty project)\n");
    DependencyGraph alone;
    alone.root = "app";
    add(alone, "app", "0.1.0", {});
    EXPECT_EQ(tree(alone), "app\n");
    // Same lack of nodes as `empty`, but a root name is set, and that name is printed instead of
    // the placeholder.
    DependencyGraph noRootNode;
    noRootNode.root = "app";
    EXPECT_EQ(tree(noRootNode), "app\n");

    // Below a last child the indent is four spaces, not a bar, since no sibling follows.
    DependencyGraph last;
    last.root = "app";
    add(last, "app", "0.1.0", {"a"});
    add(last, "a", "1.0.0", {"b"});
    add(last, "b", "1.0.0", {});
    EXPECT_EQ(tree(last), "app\n└── a 1.0.0\n    └── b 1.0.0\n");
}

TEST(DependencyGraphOutput, CyclesPrintTheRepeatedNodeOnce) {
    DependencyGraph graph;
    graph.root = "app";
    add(graph, "app", "0.1.0", {"a", "c"});
    add(graph, "a", "1.0.0", {"b"});
    add(graph, "b", "2.0.0", {"a", "app"});
    add(graph, "c", "1.0.0", {"c"});
    // A node already on the path from the root is printed once more with the mark and not entered
    // again: app, a, b, then a stops. The root shows its version here, unlike on the top line.
    EXPECT_EQ(tree(graph),
              "app\n"
              "├── a 1.0.0\n"
              "│   └── b 2.0.0\n"
              "│       ├── a 1.0.0 (cycle)\n"
              "│       └── app 0.1.0 (cycle)\n"
              "└── c 1.0.0\n"
              "    └── c 1.0.0 (cycle)\n");
}

TEST(DependencyGraphOutput, LongChainsDoNotExhaustTheStack) {
    DependencyGraph graph;
    graph.root = "p0";
    // Each node has one child, so the tree is 3000 levels deep; finding the last name shows that
    // the walk reached the end.
    const int n = 3000;
    for (int i = 0; i < n; ++i)
        add(graph, "p" + std::to_string(i), "1.0.0", i + 1 < n ? std::vector<std::string>{"p" + std::to_string(i + 1)}
                                                                : std::vector<std::string>{});
    std::ostringstream out;
    graph.printTree(out);
    EXPECT_NE(out.str().find("p2999 1.0.0\n"), std::string::npos);
}

TEST(DependencyGraphOutput, WritesJson) {
    DependencyGraph graph;
    graph.root = "app";
    add(graph, "log", "0.4.1", {});
    add(graph, "app", "0.1.0", {"log", "a\"q"});
    graph.nodes["log"].source = "registry+https://r";
    graph.nodes["log"].checksum = "sha256:00";
    // `app` comes before `log` although it was added second, so the order is not that of
    // insertion. A dependency without a node stays in the list but gets no package entry.
    EXPECT_EQ(graph.toJson(),
              "{\n"
              "  \"root\": \"app\",\n"
              "  \"packages\": [\n"
              "    {\n"
              "      \"name\": \"app\",\n"
              "      \"version\": \"0.1.0\",\n"
              "      \"source\": \"\",\n"
              "      \"checksum\": \"\",\n"
              "      \"dependencies\": [\"log\", \"a\\\"q\"]\n"
              "    },\n"
              "    {\n"
              "      \"name\": \"log\",\n"
              "      \"version\": \"0.4.1\",\n"
              "      \"source\": \"registry+https://r\",\n"
              "      \"checksum\": \"sha256:00\",\n"
              "      \"dependencies\": []\n"
              "    }\n"
              "  ]\n"
              "}\n");
    DependencyGraph none;
    none.root = "x\n";
    EXPECT_EQ(none.toJson(), "{\n  \"root\": \"x\\n\",\n  \"packages\": [\n  ]\n}\n");
}
