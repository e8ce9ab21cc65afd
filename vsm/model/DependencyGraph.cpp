/*
 * Stores resolved packages by name and prints them as an indented tree or as JSON. Both outputs
 * start from the same node map, but the tree follows the dependency names from the root, while the
 * JSON lists every stored node, reachable or not.
 */
#include "vsm/model/DependencyGraph.h"

#include "vsm/model/JsonText.h"

#include <algorithm>
#include <unordered_set>

namespace vsm {

// The map entry is looked up before the node is moved, while its name is still intact. A second
// node of the same name replaces the first.
void DependencyGraph::addNode(DependencyNode node) {
    DependencyNode& stored = nodes[node.name];
    stored = std::move(node);
}

void DependencyGraph::printTree(std::ostream& out) const {
    if (root.empty()) {
        out << "(empty project)\n";
        return;
    }
    out << root << "\n";
    auto rootNode = nodes.find(root);
    if (rootNode == nodes.end()) return;

    // An explicit stack: a long chain of packages must not exhaust the call stack.
    struct Frame {
        // Points into `nodes`, which does not change during the printing.
        const DependencyNode* node;
        std::string childPrefix;
        size_t next;
    };
    std::vector<Frame> stack{{&rootNode->second, "", 0}};
    // Holds the names on the current path only, not all those seen, so a package that two others
    // need is expanded under both and a real cycle still stops.
    std::unordered_set<std::string> branch{root};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const std::vector<std::string>& children = frame.node->dependencies;
        if (frame.next == children.size()) {
            // Leaving a package frees its name for later branches.
            branch.erase(frame.node->name);
            stack.pop_back();
            continue;
        }
        // Advanced before a child is pushed, so this frame goes on with the next child once that
        // one is done.
        size_t index = frame.next++;
        const std::string& name = children[index];
        bool isLast = index + 1 == children.size();
        out << frame.childPrefix << (isLast ? "└── " : "├── ") << name;
        // A dependency without a node is printed by name alone, with no version.
        auto found = nodes.find(name);
        if (found == nodes.end()) {
            out << "\n";
            continue;
        }
        out << " " << found->second.version.toString();
        if (branch.count(name)) {
            out << " (cycle)\n";
            continue;
        }
        out << "\n";
        if (found->second.dependencies.empty()) continue;
        std::string childPrefix = frame.childPrefix + (isLast ? "    " : "│   ");
        branch.insert(name);
        // push_back may move the frames and leave `frame` dangling, so the child's prefix is built
        // beforehand and `frame` is not used after this.
        stack.push_back({&found->second, std::move(childPrefix), 0});
    }
}

std::string DependencyGraph::toJson() const {
    std::vector<std::string> names;
    names.reserve(nodes.size());
    for (const auto& entry : nodes) names.push_back(entry.first);
    // An unordered map has no fixed order; sorting makes equal graphs give equal text.
    std::sort(names.begin(), names.end());

    std::string out = "{\n  \"root\": " + jsonQuote(root) + ",\n  \"packages\": [\n";
    for (size_t i = 0; i < names.size(); ++i) {
        const DependencyNode& node = nodes.at(names[i]);
        out += "    {\n";
        out += "      \"name\": " + jsonQuote(node.name) + ",\n";
        out += "      \"version\": " + jsonQuote(node.version.toString()) + ",\n";
        out += "      \"source\": " + jsonQuote(node.source) + ",\n";
        out += "      \"checksum\": " + jsonQuote(node.checksum) + ",\n";
        out += "      \"dependencies\": [";
        for (size_t d = 0; d < node.dependencies.size(); ++d) {
            if (d) out += ", ";
            out += jsonQuote(node.dependencies[d]);
        }
        out += "]\n";
        out += i + 1 < names.size() ? "    },\n" : "    }\n";
    }
    out += "  ]\n}\n";
    return out;
}

}  // namespace vsm
