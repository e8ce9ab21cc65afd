/*
 * Exercises CredentialsManager against real files: saving, loading and clearing credentials, and
 * choosing the token for a registry. The manager is used through static calls and finds its place
 * through the environment, so the fixture redirects VESK_HOME to a temporary folder before each
 * test.
 */
#include "vsm/tool/CredentialsManager.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using vsm::CredentialsManager;
using vsm::UserCredentials;

class CredentialsTest : public testing::Test {
protected:
    // The root is a subfolder that does not exist yet, so save has to create it and one test can
    // put a file in its place. VSM_TOKEN is removed because a value from the developer's shell
    // would win over the saved token.
    void SetUp() override {
        setenv("VESK_HOME", (home.path / "root").c_str(), 1);
        unsetenv("VSM_TOKEN");
    }
    void TearDown() override { unsetenv("VESK_HOME"); }
    TempFolder home;
};

TEST_F(CredentialsTest, SavesOwnerOnlyAndLoadsBack) {
    EXPECT_FALSE(CredentialsManager::load());
    // Clearing when nothing is saved counts as success.
    EXPECT_TRUE(CredentialsManager::clear());
    EXPECT_EQ(CredentialsManager::resolveToken("", "https://r"), "");

    // The quotes and the backslash in the name must be escaped in the file for it to load back the
    // same.
    UserCredentials saved{"tok", "ann \"the\" \\ admin", "ann@example.org", "https://r"};
    ASSERT_TRUE(CredentialsManager::save(saved));
    auto loaded = CredentialsManager::load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->username, saved.username);
    EXPECT_EQ(loaded->registryUrl, "https://r");
    struct stat info {};
    ASSERT_EQ(stat(CredentialsManager::getCredentialsPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Loosens the mode of the existing file and saves again. A mode given when a file is created
    // does not affect one already there, so save has to restore 0600 itself.
    chmod(CredentialsManager::getCredentialsPath().c_str(), 0644);
    ASSERT_TRUE(CredentialsManager::save(saved));
    ASSERT_EQ(stat(CredentialsManager::getCredentialsPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(CredentialsTest, ReadsHandWrittenFiles) {
    home.write("root/credentials.json", R"({"registryUrl":"https://r","token":"t\u00e9","username":"bob"})");
    auto loaded = CredentialsManager::load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->token, "t\xC3\xA9");
    EXPECT_EQ(loaded->email, "");
    // An empty token counts as no credentials, even with a user name present.
    home.write("root/credentials.json", R"({"token": "", "username": "bob"})");
    EXPECT_FALSE(CredentialsManager::load());
}

TEST_F(CredentialsTest, TokenPrecedence) {
    // The option comes first, then VSM_TOKEN, then the saved token. The saved one is given out
    // just for the registry it was saved with, while the variable applies to other registries too.
    // An empty variable counts as unset.
    ASSERT_TRUE(CredentialsManager::save({"saved", "u", "", "https://r"}));
    EXPECT_EQ(CredentialsManager::resolveToken("", "https://r"), "saved");
    EXPECT_EQ(CredentialsManager::resolveToken("", "https://other"), "");
    setenv("VSM_TOKEN", "", 1);
    EXPECT_EQ(CredentialsManager::resolveToken("", "https://r"), "saved");
    setenv("VSM_TOKEN", "env", 1);
    EXPECT_EQ(CredentialsManager::resolveToken("", "https://other"), "env");
    EXPECT_EQ(CredentialsManager::resolveToken("option", "https://r"), "option");
    unsetenv("VSM_TOKEN");
    EXPECT_TRUE(CredentialsManager::clear());
    EXPECT_FALSE(CredentialsManager::load());
}

TEST_F(CredentialsTest, RootThatIsAFileIsReported) {
    // A file stands where the folder should be, so the folder cannot be made. The message is
    // compared by its beginning, as rfind with position 0 matches there alone.
    home.write("root", "a file");
    std::string error;
    EXPECT_FALSE(CredentialsManager::save({"t", "u", "", "r"}, &error));
    EXPECT_EQ(error.rfind("Failed to create directory: ", 0), 0u) << error;
}
