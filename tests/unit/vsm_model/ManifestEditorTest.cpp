/*
 * Checks edits of one dependency entry in the text of a manifest, where everything outside the
 * entry has to keep its bytes. The table test drives `setDependency` and `removeDependency`
 * directly on text. The other tests go through `textFor`, which takes the text together with an
 * already changed `Manifest` and brings the named entry of the text in line with it. When the
 * edited text and the model would still differ, `textFor` throws instead of rewriting the file.
 */
#include "vsm/model/ManifestEditor.h"
#include "vsm/model/VsmException.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using vsm::Manifest;
using vsm::ManifestEditor;

namespace {

const std::string PACKAGE = "[package]\nname = \"app\"\nversion = \"0.1.0\"\n";
// The same kind of package as an inline table. The comment at its end shows that an edit elsewhere
// leaves the line as it was.
const std::string INLINE_PACKAGE = "package = { name = \"d4\", version = \"0.1.0\" }  # inline\n";
const std::string BOM = "\xEF\xBB\xBF";

// Expects text with bare line feeds; a line end that already has its carriage return would get a
// second one.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// One edit and the whole file expected after it. `table` is the name without brackets, and `value`
// is TOML source, so a version text carries its own quotes.
struct Case {
    std::string what;
    std::string original;
    std::string table;
    std::string name;
    std::optional<std::string> value;  // none: remove
    std::string expected;
};

}  // namespace

TEST(ManifestEditor, EditsEveryLayoutInPlace) {
    // The layout found decides where an entry goes: inside an inline table, beside dotted keys,
    // under a header, or in a new table after a blank line. On removal, a header table left empty
    // goes too, unless a comment stands inside it, on its header or above it. An emptied inline
    // table stays as {}. Line ends follow the file: with CR LF and no last line end, the old last
    // line first gets one, then the new entry.
    const std::vector<Case> cases = {
        {"inline dependencies get the entry inside", INLINE_PACKAGE + "dependencies = { alpha = \"^1.0\" }  # deps\n",
         "dependencies", "beta", "\"^1.0\"",
         INLINE_PACKAGE + "dependencies = { alpha = \"^1.0\", beta = \"^1.0\" }  # deps\n"},
        {"an inline entry is replaced where it stands", INLINE_PACKAGE + "dependencies = { a = \"1\", b = \"2\", c = \"3\" }\n",
         "dependencies", "b", "{ path = \"../b\" }",
         INLINE_PACKAGE + "dependencies = { a = \"1\", b = { path = \"../b\" }, c = \"3\" }\n"},
        {"an empty inline table", INLINE_PACKAGE + "dependencies = {}\n", "dependencies", "a", "\"1\"",
         INLINE_PACKAGE + "dependencies = { a = \"1\" }\n"},
        {"inline, first of three removed", INLINE_PACKAGE + "dependencies = { a = \"1\", b = \"2\", c = \"3\" }\n",
         "dependencies", "a", std::nullopt, INLINE_PACKAGE + "dependencies = { b = \"2\", c = \"3\" }\n"},
        {"inline, last of three removed", INLINE_PACKAGE + "dependencies = { a = \"1\", b = \"2\", c = \"3\" }\n",
         "dependencies", "c", std::nullopt, INLINE_PACKAGE + "dependencies = { a = \"1\", b = \"2\" }\n"},
        {"inline, dotted entry removed", INLINE_PACKAGE + "dependencies = { a.version = \"1\", b = \"2\" }\n",
         "dependencies", "a", std::nullopt, INLINE_PACKAGE + "dependencies = { b = \"2\" }\n"},
        {"inline, the only entry removed: the table the user wrote stays",
         INLINE_PACKAGE + "dependencies = { a = \"1\" }\n", "dependencies", "a", std::nullopt,
         INLINE_PACKAGE + "dependencies = {}\n"},
        {"inline package, new table", INLINE_PACKAGE, "dependencies", "beta", "\"^1.0\"",
         INLINE_PACKAGE + "\n[dependencies]\nbeta = \"^1.0\"\n"},
        {"dotted keys at the top get one more", "dependencies.a = \"1\"\n\n" + PACKAGE, "dependencies", "b", "\"2\"",
         "dependencies.a = \"1\"\ndependencies.b = \"2\"\n\n" + PACKAGE},
        {"a table added", PACKAGE, "dev-dependencies", "t", "\"1\"", PACKAGE + "\n[dev-dependencies]\nt = \"1\"\n"},
        {"the table add made goes with its last entry", PACKAGE + "\n[dev-dependencies]\nt = \"1\"\n",
         "dev-dependencies", "t", std::nullopt, PACKAGE},
        {"an emptied table in the middle goes",
         PACKAGE + "\n[dependencies]\na = \"1\"\n\n[build]\nentry = \"m.vesk\"\n", "dependencies", "a", std::nullopt,
         PACKAGE + "\n[build]\nentry = \"m.vesk\"\n"},
        {"a table with a comment inside stays", PACKAGE + "[dependencies]\n# later\na = \"1\"\n", "dependencies", "a",
         std::nullopt, PACKAGE + "[dependencies]\n# later\n"},
        {"a table with a comment on its header stays", PACKAGE + "[dependencies]  # deps\na = \"1\"\n",
         "dependencies", "a", std::nullopt, PACKAGE + "[dependencies]  # deps\n"},
        {"a table with a comment above stays", PACKAGE + "# deps\n[dependencies]\na = \"1\"\n", "dependencies", "a",
         std::nullopt, PACKAGE + "# deps\n[dependencies]\n"},
        {"a table that keeps entries stays", PACKAGE + "[dependencies]\na = \"1\"\nb = \"2\"\n", "dependencies", "a",
         std::nullopt, PACKAGE + "[dependencies]\nb = \"2\"\n"},
        {"a [dependencies.a] section removed", PACKAGE + "[dependencies]\nb = \"2\"\n\n[dependencies.a]\nversion = \"1\"\n",
         "dependencies", "a", std::nullopt, PACKAGE + "[dependencies]\nb = \"2\"\n\n"},
        {"an indented line goes whole", PACKAGE + "[dependencies]\n  a = \"1\"\n  b = \"2\"\n", "dependencies", "a",
         std::nullopt, PACKAGE + "[dependencies]\n  b = \"2\"\n"},
        {"CR LF line ends stay", crlf(PACKAGE + "[dependencies]\na = \"1\"\n"), "dependencies", "b", "\"2\"",
         crlf(PACKAGE + "[dependencies]\na = \"1\"\nb = \"2\"\n")},
        {"CR LF in a new table", crlf(PACKAGE), "dependencies", "b", "\"2\"",
         crlf(PACKAGE + "\n[dependencies]\nb = \"2\"\n")},
        {"CR LF file without a last line end", crlf(PACKAGE + "[dependencies]\na = \"1\""), "dependencies", "b",
         "\"2\"", crlf(PACKAGE + "[dependencies]\na = \"1\"\nb = \"2\"\n")},
        {"a byte-order mark stays", BOM + PACKAGE + "[dependencies]\na = \"1\"\n", "dependencies", "a", "\"3\"",
         BOM + PACKAGE + "[dependencies]\na = \"3\"\n"},
        {"a byte-order mark before the emptied table", BOM + "[dependencies]\na = \"1\"\n\n" + PACKAGE,
         "dependencies", "a", std::nullopt, BOM + "\n" + PACKAGE},
    };
    for (const Case& c : cases) {
        // An empty `value` selects removal; an empty string would count as a value to set.
        auto edited = c.value ? ManifestEditor::setDependency(c.original, c.table, c.name, *c.value)
                              : ManifestEditor::removeDependency(c.original, c.table, c.name);
        // Stops at the first edit that gives no result, because the next line dereferences it.
        ASSERT_TRUE(edited) << c.what;
        // The whole text is compared, so a lost comment, blank line or byte-order mark fails the
        // case as well.
        EXPECT_EQ(*edited, c.expected) << c.what;
    }
}

TEST(ManifestEditor, TextForAddsNoKeyTheUserDidNotWrite) {
    // Combines a byte-order mark, CR LF line ends, a comment line and inline tables, so one round
    // trip covers them together.
    const std::string original = BOM + crlf("# app\n" + INLINE_PACKAGE + "dependencies = { alpha = \"^1.0\" }\n");
    std::string error;
    auto manifest = Manifest::fromString(original, &error);
    ASSERT_TRUE(manifest) << error;
    vsm::DependencySpec beta;
    beta.name = "beta";
    beta.constraint = *vsm::Constraint::parse("^1.0");
    // The model is changed before the text. `textFor` gets no new value as an argument; it finds
    // `beta` in the model and so writes it.
    manifest->addDependency(beta);
    std::string added = ManifestEditor::textFor(original, *manifest, "dependencies", "beta");
    // The model also holds defaults for keys absent from the text, such as a license; none of them
    // may turn up here.
    EXPECT_EQ(added, BOM + crlf("# app\n" + INLINE_PACKAGE + "dependencies = { alpha = \"^1.0\", beta = \"^1.0\" }\n"));
    manifest->removeDependency("beta");
    // With `beta` gone from the model the same call removes the entry. It starts from `added`, and
    // the result has to equal the first text byte for byte.
    EXPECT_EQ(ManifestEditor::textFor(added, *manifest, "dependencies", "beta"), original);
}

TEST(ManifestEditor, AnEditThatDoesNotReadBackIsRefusedNotRewritten) {
    std::string original = PACKAGE + "[dependencies]\na = \"1\"\n";
    auto manifest = Manifest::fromString(original);
    ASSERT_TRUE(manifest);
    // The model holds a change the edit of `a` does not make.
    manifest->dependencies.erase("a");
    vsm::DependencySpec b;
    b.name = "b";
    manifest->addDependency(b);
    try {
        // Adding `b` to the text leaves `a` in place, so the result would read back as a and b
        // while the model holds b alone. That mismatch has to end in the exception.
        ManifestEditor::textFor(original, *manifest, "dependencies", "b");
        // Reached when no exception came. It records a failure without throwing, so the handler
        // below is not entered.
        ADD_FAILURE() << "the manifest was written afresh";
    } catch (const vsm::VsmException& e) {
        // The message names the entry that was asked for, `b`, not `a`, which causes the mismatch.
        EXPECT_EQ(e.message, "vsm cannot change the entry 'b' of [dependencies] in vesk.toml without rewriting the "
                             "file as written.");
    }
}
