/*
 * Passes command lines to Args::parse and checks how the words are divided among the command,
 * positionals, flags, options and the words after "--". No option is declared in advance, so
 * whether one takes a value depends on its spelling and on the word that follows.
 */
#include "vsm/tool/Args.h"

#include <gtest/gtest.h>

using vsm::Args;

namespace {

// Args::parse takes a count and an array as main does, so a program name is put in front of the
// words under test.
Args parse(std::vector<const char*> words) {
    words.insert(words.begin(), "vsm");
    return Args::parse(static_cast<int>(words.size()), words.data());
}

}  // namespace

TEST(Args, CommandPositionalsAndPassthrough) {
    // The first "--" ends parsing and is dropped. What follows is kept word for word, including a
    // second "--" and words that look like flags.
    Args args = parse({"run", "a", "--", "--json", "-v", "--", "x y"});
    EXPECT_EQ(args.command, "run");
    EXPECT_EQ(args.positionals, (std::vector<std::string>{"a"}));
    EXPECT_EQ(args.passthrough, (std::vector<std::string>{"--json", "-v", "--", "x y"}));
    EXPECT_FALSE(args.hasFlag("json"));
}

TEST(Args, FlagsAndOptions) {
    struct Case {
        std::vector<const char*> words;
        const char* name;
        bool present;
        const char* value;  // getOption with default "-"
        const char* command;
    };
    // The default "-" tells an option with an empty value from one with none. A word after a long
    // option becomes its value unless it starts with a dash, so in "--offline install" the install
    // is a value and no command is left. An empty word is passed over when the command is chosen.
    const Case cases[] = {
        {{"-h"}, "help", true, "-", ""},
        {{"-v"}, "v", true, "-", ""},
        {{"-vvv"}, "vvv", true, "-", ""},
        {{"-abc"}, "abc", true, "-", ""},
        {{"add", "x", "--path", "../x"}, "path", true, "../x", "add"},
        {{"add", "x", "--path=../x"}, "path", true, "../x", "add"},
        {{"add", "x", "--path="}, "path", true, "", "add"},
        {{"add", "--=v"}, "", true, "v", "add"},
        {{"add", "x", "--dev"}, "dev", true, "-", "add"},
        {{"add", "x", "--dev", "-v"}, "dev", true, "-", "add"},
        {{"add", "--dev", ""}, "dev", true, "", "add"},
        {{"--offline", "install"}, "offline", true, "install", ""},
        {{"install", "--offline"}, "offline", true, "-", "install"},
        {{"-"}, "x", false, "-", "-"},
        {{"", "new"}, "x", false, "-", "new"},
    };
    for (const Case& c : cases) {
        Args args = parse(c.words);
        EXPECT_EQ(args.hasFlag(c.name), c.present) << c.words.size() << " " << c.name;
        EXPECT_EQ(args.getOption(c.name, "-"), c.value) << c.name;
        EXPECT_EQ(args.command, c.command) << c.name;
    }
}

TEST(Args, SameNameAsFlagAndOption) {
    // The first --token is followed by a word with a dash and so becomes a flag; the second
    // carries its value after the equals sign. Neither replaces the other.
    Args args = parse({"login", "--token", "--token=abc"});
    EXPECT_TRUE(args.flags.count("token"));
    EXPECT_EQ(args.getOption("token"), "abc");
}
