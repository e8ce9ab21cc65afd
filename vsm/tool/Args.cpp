/*
 * Sorts the words of a command line into one Args value in a single pass from left to right,
 * without knowing which names a command accepts. The first plain word becomes the command and
 * later ones positionals, while dashed words become flags or options. Once a lone "--" is met, the
 * rest is kept untouched in passthrough.
 */
#include "vsm/tool/Args.h"

namespace vsm {

Args Args::parse(int argc, const char* const* argv) {
    Args args;
    bool passthrough = false;
    auto plainWord = [&args](const std::string& word) {
        if (args.command.empty()) args.command = word;
        else args.positionals.push_back(word);
    };
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (passthrough) {
            args.passthrough.push_back(word);
            continue;
        }
        if (word.size() == 2 && word[0] == '-') {
            if (word == "--") passthrough = true;
            else if (word == "-h") args.flags["help"] = true;
            else args.flags[word.substr(1)] = true;
        } else if (word.size() >= 3 && word.compare(0, 2, "--") == 0) {
            // Only the first "=" splits: "--token=a=b" gives the option "token" the value "a=b".
            size_t equals = word.find('=');
            if (equals != std::string::npos) {
                args.options[word.substr(2, equals - 2)] = word.substr(equals + 1);
                continue;
            }
            std::string name = word.substr(2);
            // A following word that does not start with "-" is this option's value.
            if (i + 1 < argc && argv[i + 1][0] != '-') args.options[name] = argv[++i];
            else args.flags[name] = true;
        } else if (word.size() >= 3 && word[0] == '-') {
            // One dash makes one name: "-vv" is the flag "vv", not "v" twice.
            args.flags[word.substr(1)] = true;
        } else {
            plainWord(word);
        }
    }
    return args;
}

// A name that took a value still counts as given, so "--workspace x" satisfies
// hasFlag("workspace").
bool Args::hasFlag(const std::string& name) const { return flags.count(name) || options.count(name); }

std::string Args::getOption(const std::string& name, const std::string& defaultValue) const {
    auto found = options.find(name);
    return found == options.end() ? defaultValue : found->second;
}

}  // namespace vsm
