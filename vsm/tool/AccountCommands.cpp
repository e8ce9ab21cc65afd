// vsm login, logout and whoami.
#include "vsm/model/VsmException.h"
#include "vsm/tool/CommandDispatcher.h"
#include "vsm/tool/CredentialsManager.h"
#include "vsm/tool/Logger.h"
#include "vsm/tool/OfflineMode.h"
#include "vsm/tool/RemoteRegistry.h"
#include "vsm/tool/TextOutput.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace vsm {

namespace {

// End of input and a read error give the same empty string as a blank line; cmdLogin refuses all
// of them as missing input.
std::string readLine() {
    std::string line;
    if (!std::getline(std::cin, line)) return "";
    return line;
}

// Reads one line with the terminal's echo switched off.
std::string readSecretLine() {
    termios saved{};
    // When input is piped there is no echo to switch off, and the line is read as it is.
    bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also drops input typed before the switch, so the password must be typed after
        // the prompt.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line = readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter key was not echoed either, so the cursor would otherwise stay on the prompt's
        // line.
        std::cout << "\n";
    }
    return line;
}

// Turns a failed save into an exception, so the success messages after each call are reached only
// once the credentials are stored.
void saveOrThrow(const UserCredentials& credentials) {
    std::string error;
    if (!CredentialsManager::save(credentials, &error))
        throw VsmException(ErrorCode::RegistryError, "Failed to save credentials: " + error, "",
                           ExitCode::GeneralFailure);
}

}  // namespace

int CommandDispatcher::cmdLogin(const Args& args) {
    // The cast is unchecked: the default registry has to be a RemoteRegistry. Holding the shared
    // pointer keeps the object alive for the reference below.
    std::shared_ptr<RemoteRegistry> client = std::static_pointer_cast<RemoteRegistry>(getDefaultRegistry());
    const RemoteRegistry& registry = *client;
    std::string url = registry.getRegistryUrl();

    std::string token = args.getOption("token");
    // A given token skips the prompts and the login request. It is stored with no email, and under
    // the name "user" if no username was given.
    if (!token.empty()) {
        requireSendableToken(token, "the --token option");
        std::string user = args.getOption("username");
        if (user.empty()) user = "user";
        saveOrThrow({token, user, "", url});
        Logger::instance().info("Logged in", "API token saved for @" + user + " (" + url + ")");
        return 0;
    }

    // Comes after the token branch, which needs no connection, and before the prompts, so nobody
    // types a password for a request that cannot be made.
    requireOnline("logging in to the registry (a token given with --token is saved without a request)");
    std::string user = args.getOption("username");
    std::string password = args.getOption("password");
    // The --username option wins over the first positional argument, and the prompt appears only
    // if both are missing.
    if (user.empty() && !args.positionals.empty()) user = args.positionals.front();
    if (user.empty()) {
        std::cout << "Vesk Package Registry (" << url << ")\nUsername or Email: " << std::flush;
        user = readLine();
    }
    if (password.empty()) {
        std::cout << "Password: " << std::flush;
        password = readSecretLine();
    }
    if (user.empty() || password.empty())
        throw VsmException(ErrorCode::InvalidPackageName, "Username and password cannot be empty.", "",
                           ExitCode::UsageError);
    Logger::instance().info("Authenticating", "with " + url + "...");
    LoginResult result = registry.login(user, password);
    if (!result.success)
        throw VsmException(ErrorCode::AuthenticationError, "Login failed: " + result.error,
                           "Check your credentials or register at " + url + "/#packages",
                           ExitCode::AuthenticationFailure);
    // The token from the registry goes through the same check as one typed by the user, before it
    // is saved.
    requireSendableToken(result.token, "the registry's login answer");
    // Stores the username and email from the registry's answer, not what was typed, since the user
    // may have logged in with an email address.
    saveOrThrow({result.token, result.username, result.email, url});
    Logger::instance().info("Logged in", "Successfully authenticated as @" + result.username + " (" + url + ")");
    return 0;
}

int CommandDispatcher::cmdLogout(const Args& args) {
    if (args.hasFlag("dry-run")) {
        std::filesystem::path path = CredentialsManager::getCredentialsPath();
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link still counts as a saved login.
        // The error_code keeps a failed lookup from throwing; it then reads as no saved login.
        bool saved = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
        Logger::instance().info("Dry-run", saved ? "Would remove the saved login " + path.string() + "."
                                                 : "No saved login to remove.");
        return 0;
    }
    std::string error;
    if (!CredentialsManager::clear(&error))
        throw VsmException(ErrorCode::RegistryError, "Failed to clear credentials: " + error, "",
                           ExitCode::GeneralFailure);
    Logger::instance().info("Logged out", "Saved credentials cleared.");
    return 0;
}

int CommandDispatcher::cmdWhoami(const Args& args) {
    requireTextOutput(args, "whoami");
    auto credentials = CredentialsManager::load();
    // Not being logged in is a normal answer here, so the exit status stays 0.
    if (!credentials) {
        std::cout << "Not currently logged in. Run 'vsm login' to authenticate.\n";
        return 0;
    }
    std::cout << "Logged in as:  @" << credentials->username << "\n";
    if (!credentials->email.empty()) std::cout << "Email:         " << credentials->email << "\n";
    // Credentials saved without a registry address are shown with the default one.
    std::string registry =
        credentials->registryUrl.empty() ? RemoteRegistry::defaultRegistryUrl() : credentials->registryUrl;
    std::cout << "Registry:      " << registry << "\n";
    // Never more of the token than its first four characters.
    const std::string& token = credentials->token;
    // A token of eight characters or fewer shows only the dots, since four characters would be
    // half of it or more. A nine-character token shows its first four.
    std::cout << "Token prefix:  " << (token.size() > 8 ? token.substr(0, 4) : "") << "...\n";
    return 0;
}

}  // namespace vsm
