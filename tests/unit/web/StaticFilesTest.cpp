/*
 * Exercises the lookup that turns a request path into a status, a content type and either an open
 * file or a short text. The fixture fills a temporary folder, the tests call
 * StaticFiles::respond() with that folder and a path, and sent() reduces both kinds of answer to
 * the bytes a client would get. Between them the tests cover the fallback to index.html, refused
 * paths and files that cannot be read.
 */
#include "web/StaticFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

using namespace vesk;
namespace fs = std::filesystem;

namespace {

// gtest builds a new fixture around each test, so a test may delete index.html or add a pipe
// without affecting the next one.
class StaticFilesTest : public ::testing::Test {
protected:
    fs::path root;

    void SetUp() override {
        char pattern[] = "/tmp/vesk-static-XXXXXX";
        root = fs::path(mkdtemp(pattern));
        write("index.html", "<p>home</p>");
        write("app.js", "let a = 1;");
        write("data.json", "{}");
        write("logo.PNG", "png");
        // The percent sign is really part of this file name; it shows that request paths are
        // looked up without decoding.
        write("my%20photo.png", "escaped");
        write("assets/index.html", "inner");
        write("notes", "no extension");
    }
    void TearDown() override { fs::remove_all(root); }

    void write(const std::string& name, const std::string& text) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name, std::ios::binary) << text;
    }
};

// What the answer sends as its body: the file's bytes, or the text of an answer without one.
std::string sent(const StaticFileResponse& r) {
    // An answer carries its content in one place only: with a file set, the body text must be
    // empty.
    if (!r.file) return r.body;
    std::string bytes;
    EXPECT_TRUE(r.file->readAt(0, size_t(r.file->size()), bytes));
    EXPECT_EQ(r.body, "");
    return bytes;
}

} // namespace

// Paths that match no file, such as /about, /assets/ and //etc/hosts, get the root index.html with
// status 200, not the inner index of the folder. Extensions are matched by case, so logo.PNG is
// sent as plain bytes while my%20photo.png is image/png.
TEST_F(StaticFilesTest, ServesFilesWithTheirTypeAndNoCache) {
    struct Case {
        const char* path;
        int status;
        const char* type;
        const char* body;
    } cases[] = {
        {"/", 200, "text/html; charset=utf-8", "<p>home</p>"},
        {"", 200, "text/html; charset=utf-8", "<p>home</p>"},
        {"/index.html", 200, "text/html; charset=utf-8", "<p>home</p>"},
        {"/app.js", 200, "application/javascript; charset=utf-8", "let a = 1;"},
        {"/data.json", 200, "application/json; charset=utf-8", "{}"},
        {"/logo.PNG", 200, "application/octet-stream", "png"},
        {"/notes", 200, "application/octet-stream", "no extension"},
        {"/my%20photo.png", 200, "image/png", "escaped"},
        {"/about", 200, "text/html; charset=utf-8", "<p>home</p>"},
        {"/assets/", 200, "text/html; charset=utf-8", "<p>home</p>"},
        {"//etc/hosts", 200, "text/html; charset=utf-8", "<p>home</p>"},
        {"/\\app.js", 200, "application/javascript; charset=utf-8", "let a = 1;"},
    };
    for (const auto& c : cases) {
        StaticFileResponse r = StaticFiles::respond(root, c.path);
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.contentType, c.type) << c.path;
        EXPECT_EQ(sent(r), c.body) << c.path;
        EXPECT_TRUE(r.noCache) << c.path;
    }
}

// Two dots in a row are refused wherever they stand, even inside a harmless name such as
// notes..txt, and before any lookup result could matter: none of these files exist, yet the answer
// is 403 and not the index page.
TEST_F(StaticFilesTest, RefusesParentReferences) {
    for (const char* path : {"/../outside", "/a/../b", "/notes..txt", "/..", "/..%2f"}) {
        StaticFileResponse r = StaticFiles::respond(root, path);
        EXPECT_EQ(r.status, 403) << path;
        EXPECT_EQ(r.body, "Forbidden");
        EXPECT_EQ(r.contentType, "");
        EXPECT_FALSE(r.noCache);
    }
}

TEST_F(StaticFilesTest, NotFoundWithoutIndex) {
    // Without the root index the fallback has nothing to send, so unknown paths turn into 404;
    // files that do exist are still served.
    fs::remove(root / "index.html");
    for (const char* path : {"/", "/missing", "/assets"}) {
        StaticFileResponse r = StaticFiles::respond(root, path);
        EXPECT_EQ(r.status, 404) << path;
        EXPECT_EQ(r.body, "404 Not Found");
    }
    EXPECT_EQ(StaticFiles::respond(root, "/app.js").status, 200);
}

TEST_F(StaticFilesTest, PipesAndOverlongNamesAreNoFiles) {
    ASSERT_EQ(mkfifo((root / "pipe.js").c_str(), 0600), 0);
    EXPECT_EQ(sent(StaticFiles::respond(root, "/pipe.js")), "<p>home</p>"); // never opened, so never blocks
    // 5000 characters exceed the usual 255-byte limit for a file name, so the lookup itself fails;
    // that must count as "no such file" and not escape as an exception.
    EXPECT_EQ(sent(StaticFiles::respond(root, "/" + std::string(5000, 'a'))), "<p>home</p>");
}

TEST_F(StaticFilesTest, UnreadableFileIsAnErrorNotAnEmptyPage) {
    // Reading this process's memory from address 0 fails even for root. Only files inside
    // the served folder are served, so the folder is the process's own.
    StaticFileResponse r = StaticFiles::respond("/proc/self", "/mem");
    // Either status is accepted, but both must come with a text and without a file, so a failed
    // read cannot pass for an empty page.
    EXPECT_TRUE(r.status == 500 || r.status == 403) << r.status;
    EXPECT_NE(r.body, "");
    EXPECT_EQ(r.file, nullptr);
}
