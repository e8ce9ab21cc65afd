#pragma once

#include "vsm/model/Version.h"

#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace vsm {

struct DependencyNode {
    std::string name;
    Version version;
    std::string source;
    std::string checksum;
    std::vector<std::string> dependencies;
    bool isRoot = false;
};

// The resolver's result: the project's own node under `root` and one node per package.
struct DependencyGraph {
    std::string root;
    std::unordered_map<std::string, DependencyNode> nodes;
    // What the resolve noticed but did not act on (a locked release the
    // registry now lists other dependencies for), for the command to show.
    std::vector<std::string> warnings;

    void addNode(DependencyNode node);

    // A package already on the current branch is shown once more with
    // " (cycle)" and not descended into.
    void printTree(std::ostream& out) const;
    std::string toJson() const;
};

}  // namespace vsm
