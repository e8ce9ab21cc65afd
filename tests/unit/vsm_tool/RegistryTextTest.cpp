/*
 * Checks the text handling around the registry and the client's behaviour without a server. The
 * first tests feed JSON, error bodies and URL parts to plain functions. The client tests then use
 * VSM_OFFLINE and a local port where nothing listens, so a request that does go out shows up as a
 * connection error. As the environment is shared by the whole process, each client test sets or
 * clears VSM_OFFLINE before it builds a registry.
 */
#include "vsm/tool/RegistryText.h"
#include "vsm/tool/RemoteRegistry.h"

#include "vsm/model/VsmException.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <cstdlib>

using namespace vsm;

TEST(RegistryText, ReadsStringMembersOfAJsonObject) {
    struct Case {
        std::string json;
        std::string key;
        std::string value;
    };
    for (const Case& c : std::vector<Case>{
             {R"({"a": "x", "token": "t1"})", "token", "t1"},
             {R"({"token":"t1","token":"t2"})", "token", "t2"},
             {R"({"n": 5, "next": "v"})", "n", ""},  // a member that is no string is no text
             {R"({"s": "a\"b"})", "s", "a\"b"},
             {R"({"s": "a\nb\u00e9\ud83d\ude00\/"})", "s", "a\nb\xC3\xA9\xF0\x9F\x98\x80/"},
             {R"({"x": "the key", "note": "is \"key\": here", "key": "real"})", "key", "real"},
             {R"({"inner": {"key": "deep"}, "list": [["key"]], "key": "top"})", "key", "top"},
             {R"({"key": )", "key", ""},
             {R"(["key", "value"])", "key", ""},
             {"", "key", ""},
         })
        EXPECT_EQ(extractJsonString(c.json, c.key), c.value) << c.json;
}

TEST(RegistryText, ErrorMessages) {
    EXPECT_EQ(extractErrorMessage(R"({"error": "nope"})", 400), "nope");
    // An empty error text tells the user nothing, so the whole body is shown instead.
    EXPECT_EQ(extractErrorMessage(R"({"error": ""})", 400), R"({"error": ""})");
    // A body without an error member is shown as it is up to 299 bytes. From 300 on, as with an
    // HTML error page, the status code takes its place.
    EXPECT_EQ(extractErrorMessage(std::string(299, 'x'), 500), std::string(299, 'x'));
    EXPECT_EQ(extractErrorMessage(std::string(300, 'x'), 500), "HTTP 500");
    EXPECT_EQ(extractErrorMessage("", 404), "HTTP 404");
}

TEST(RegistryText, PercentEncoding) {
    EXPECT_EQ(encodePathSegment("json-utils"), "json-utils");
    EXPECT_EQ(encodePathSegment("1.2.0-beta.1+b"), "1.2.0-beta.1+b");
    // The slash must be encoded, or "a/b" would turn into two path segments and address something
    // else.
    EXPECT_EQ(encodePathSegment("a/b?c d%"), "a%2Fb%3Fc%20d%25");
    // A space becomes %20 rather than "+", and é is encoded byte by byte from its UTF-8 form, C3
    // A9.
    EXPECT_EQ(encodeQueryValue("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
    EXPECT_EQ(encodeQueryValue(""), "");
}

TEST(RemoteRegistry, NormalisesTheBaseUrl) {
    unsetenv("VSM_OFFLINE");
    EXPECT_EQ(RemoteRegistry("http://h:1/api///").getRegistryUrl(), "http://h:1/api");
    // The fragment is cut off before the trailing slashes. In the other order, the slash in front
    // of "#" would remain.
    EXPECT_EQ(RemoteRegistry("http://h/x/#frag/").getRegistryUrl(), "http://h/x");
    // Each of these is empty once the fragment and slashes are gone, and an empty address means
    // the default registry.
    for (const char* empty : {"", "/", "#x", "///"})
        EXPECT_EQ(RemoteRegistry(empty).getRegistryUrl(), RemoteRegistry::defaultRegistryUrl()) << empty;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(RemoteRegistry::defaultRegistryUrl().rfind("https://", 0), 0u);
    EXPECT_EQ(RemoteRegistry("http://h").getWebUrl(), "http://h/#packages");
}

TEST(RemoteRegistry, OfflineSendsNothing) {
    for (const char* value : {"1", "true"}) {
        setenv("VSM_OFFLINE", value, 1);
        RemoteRegistry registry("http://127.0.0.1:1");
        // Starts at -1 so that the 0 below proves the call wrote the status; 0 stands for no
        // response at all.
        int32_t status = -1;
        EXPECT_EQ(registry.httpGet("/x", &status), "");
        EXPECT_EQ(status, 0);
        std::string error;
        EXPECT_FALSE(registry.downloadPackage("a", Version(1, 0, 0), "/nonexistent/dir/a.vsm", &error));
        EXPECT_EQ(error, "Cannot download package in offline mode.");
        EXPECT_EQ(registry.login("u", "p").error, "Cannot access registry in offline mode.");
        // Neither a token nor an existing archive is given, and the error names the token, so that
        // check comes before the archive and offline checks.
        EXPECT_FALSE(registry.publishPackage("/nonexistent.vsm", "", &error));
        EXPECT_EQ(error, "Authentication token missing. Please run 'vsm login' or supply '--token <token>' / set "
                         "VSM_TOKEN.");
    }
    // The value is compared exactly, so "TRUE" in capitals does not switch offline mode on and the
    // download below tries to connect.
    setenv("VSM_OFFLINE", "TRUE", 1);
    std::string error;
    RemoteRegistry online("http://127.0.0.1:1");
    // A registry that cannot be reached is an error of its own, not a missing package.
    try {
        online.downloadPackage("a", Version(1, 0, 0), "/tmp/vsm-never-written.vsm", &error);
        ADD_FAILURE() << "the download did not fail";
    } catch (const vsm::VsmException& e) {
        EXPECT_EQ(e.exitCode, vsm::ExitCode::RegistryUnavailable);
        EXPECT_EQ(e.message, "The registry http://127.0.0.1:1 could not be used: connection refused (GET "
                             "/api/v1/packages/a/1.0.0/download)");
    }
    // A failed download must not leave an empty or partial file at the target.
    EXPECT_FALSE(std::filesystem::exists("/tmp/vsm-never-written.vsm"));
    unsetenv("VSM_OFFLINE");
    // Checked before any request: the port is still closed, yet the answer is about the empty name
    // and not the connection.
    EXPECT_EQ(online.login("", "p").error, "Username and password cannot be empty.");
}

// The archive is looked at before anything is sent: a missing or empty one is
// refused without a request (nothing listens at the registry's port), and a
// readable one reaches the offline refusal.
TEST(RemoteRegistry, PublishChecksTheArchiveBeforeSending) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time from sharing, and then deleting, one folder.
    fs::path folder = fs::temp_directory_path() / ("vsm-publish-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::string missing = (folder / "missing.vsm").string();
    std::string empty = (folder / "empty.vsm").string();
    std::string packed = (folder / "packed.vsm").string();
    { std::ofstream(empty, std::ios::binary); }
    { std::ofstream(packed, std::ios::binary) << "PK\x05\x06" << std::string(18, '\0'); }
    struct Case {
        std::string archive;
        const char* offline;
        std::string error;
    };
    // The first three rows run online, so their message can come only from looking at the archive.
    // A folder is refused like a missing file, although its path exists. The last archive is a
    // valid 22-byte one without entries, which passes those checks and stops at the offline rule.
    for (const Case& c : std::vector<Case>{
             {missing, nullptr, "Could not open archive to publish: " + missing},
             {empty, nullptr, "Package archive is empty: " + empty},
             {folder.string(), nullptr, "Could not open archive to publish: " + folder.string()},
             {packed, "1", "Cannot publish package in offline mode."},
         }) {
        // Set or cleared for every row, so that no row inherits the mode of the one before it.
        if (c.offline) setenv("VSM_OFFLINE", c.offline, 1);
        else unsetenv("VSM_OFFLINE");
        std::string error;
        EXPECT_FALSE(RemoteRegistry("http://127.0.0.1:1").publishPackage(c.archive, "tok", &error)) << c.archive;
        EXPECT_EQ(error, c.error);
    }
    unsetenv("VSM_OFFLINE");
    fs::remove_all(folder);
}
