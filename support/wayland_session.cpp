#include "support/wayland_session.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/png_file.h"

extern char** environ;

namespace {

constexpr uid_t unprivilegedUser = 65534;  // nobody, as root; otherwise the user running the test
constexpr double startSeconds = 30.0;      // for the compositor's sockets on a loaded machine
constexpr double commandSeconds = 20.0;    // for one client command to end

uid_t sessionUser() {
    return geteuid() == 0 ? unprivilegedUser : geteuid();
}

gid_t sessionGroup() {
    return geteuid() == 0 ? gid_t(unprivilegedUser) : getegid();
}

bool onPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && access((folder + "/" + tool).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The environment of the process with the session's own variables, and those given, in place of
// the caller's.
std::vector<std::string> clientEnvironment(const std::vector<std::string>& variables) {
    std::vector<std::string> replaced = {
        "DISPLAY=",  "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=", "HOME=",
        "SWAYSOCK=", "I3SOCK=",          "WAYLAND_SOCKET=",  "SDL_VIDEODRIVER="};
    for (const std::string& variable : variables) {
        replaced.push_back(variable.substr(0, variable.find('=') + 1));
    }
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool keep = true;
        for (const std::string& prefix : replaced) {
            keep = keep && text.rfind(prefix, 0) != 0;
        }
        if (keep) {
            result.push_back(text);
        }
    }
    result.insert(result.end(), variables.begin(), variables.end());
    return result;
}

// Starts the command as the session's user in a new session and process group.
bool startAsUser(ChildProcess& child, const std::vector<std::string>& command,
                 const std::string& directory, const std::string& logPath,
                 const std::vector<std::string>& environment) {
    child = ChildProcess{};
    std::vector<char*> argv;
    for (const std::string& part : command) {
        argv.push_back(const_cast<char*>(part.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);
    const uid_t user = sessionUser();
    const gid_t group = sessionGroup();
    const bool changeUser = geteuid() == 0;
    const pid_t pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        setsid();
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int nothing = open("/dev/null", O_RDONLY);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        if (nothing >= 0) {
            dup2(nothing, 0);
        }
        if (changeUser && (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(user) != 0)) {
            _exit(125);
        }
        if (!directory.empty() && chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    child.pid = pid;
    return true;
}

std::string withoutSpaces(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c != ' ' && c != '\n' && c != '\t') {
            result += c;
        }
    }
    return result;
}

// The JSON object around position: from its opening brace to its closing one. Window titles and
// app ids hold no braces, so counting them is enough.
std::string enclosingObject(const std::string& json, std::size_t position) {
    int depth = 0;
    std::size_t begin = position;
    while (begin > 0) {
        --begin;
        if (json[begin] == '}') {
            ++depth;
        } else if (json[begin] == '{') {
            if (depth == 0) {
                break;
            }
            --depth;
        }
    }
    depth = 0;
    for (std::size_t end = begin; end < json.size(); ++end) {
        if (json[end] == '{') {
            ++depth;
        } else if (json[end] == '}' && --depth == 0) {
            return json.substr(begin, end - begin + 1);
        }
    }
    return {};
}

}  // namespace

WaylandSession::~WaylandSession() {
    stop();
}

void WaylandSession::stop() {
    stopChild(heldKeyboard);
    stopChild(compositor);
    if (!runtimeDirectory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDirectory, ignored);
        runtimeDirectory.clear();
    }
}

std::string WaylandSession::missingTools() {
    std::string missing;
    for (const char* tool : {"sway", "swaymsg", "grim", "wtype"}) {
        if (!onPath(tool)) {
            missing += missing.empty() ? tool : std::string(" ") + tool;
        }
    }
    return missing;
}

bool WaylandSession::start(const std::string& logs, int width, int height, int scale) {
    logDirectory = logs;
    // A socket's path has room for about a hundred bytes: the runtime folder's is kept short.
    char runtimeTemplate[] = "/tmp/glimmerdale-wl-XXXXXX";
    if (mkdtemp(runtimeTemplate) == nullptr) {
        return false;
    }
    runtimeDirectory = runtimeTemplate;
    if (chmod(runtimeDirectory.c_str(), 0700) != 0 || !lendFolder(runtimeDirectory)) {
        return false;
    }
    const std::string config = logDirectory + "/sway.conf";
    {
        std::ofstream out(config);
        out << "output HEADLESS-1 resolution " << width << "x" << height << " scale " << scale
            << "\n"
            << "xwayland disable\n"
            << "default_border none\n"
            << "seat * hide_cursor 1\n";
    }
    chmod(config.c_str(), 0644);
    const std::vector<std::string> environment = clientEnvironment(
        {"XDG_RUNTIME_DIR=" + runtimeDirectory, "HOME=" + runtimeDirectory, "WLR_BACKENDS=headless",
         "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"});
    if (!startAsUser(compositor, {"sway", "-c", config}, logDirectory, logDirectory + "/sway.log",
                     environment)) {
        return false;
    }
    // sway names its socket wayland-N, the first N free in its runtime folder: the one there.
    const bool ready = waitUntil(
        [&] {
            for (const auto& entry : std::filesystem::directory_iterator(runtimeDirectory)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos) {
                    socketName = name;
                }
            }
            return !socketName.empty() && runClient({"swaymsg", "-t", "get_version"});
        },
        startSeconds);
    if (!ready) {
        return false;
    }
    // Without an input device the seat has no keyboard; a keyboard made only for one key would
    // come and go before a client had bound it, so one is held for the whole session. Its key,
    // typed before any window exists, reaches none, and later F24 is no key of the program's.
    return holdKeyboard();
}

bool WaylandSession::lendFolder(const std::string& path) const {
    return geteuid() != 0 || chown(path.c_str(), sessionUser(), sessionGroup()) == 0;
}

bool WaylandSession::startClient(ChildProcess& child, const std::vector<std::string>& command,
                                 const std::string& directory, const std::string& logPath,
                                 const std::string& x11Display,
                                 const std::vector<std::string>& variables) const {
    std::vector<std::string> own = {"XDG_RUNTIME_DIR=" + runtimeDirectory,
                                    "HOME=" + runtimeDirectory, "WAYLAND_DISPLAY=" + socketName};
    for (const auto& entry : std::filesystem::directory_iterator(runtimeDirectory)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("sway-ipc.", 0) == 0) {
            own.push_back("SWAYSOCK=" + entry.path().string());
        }
    }
    if (!x11Display.empty()) {
        own.push_back("DISPLAY=" + x11Display);
    }
    own.insert(own.end(), variables.begin(), variables.end());
    return startAsUser(child, command, directory, logPath, clientEnvironment(own));
}

bool WaylandSession::runClient(const std::vector<std::string>& command,
                               const std::string& logPath) const {
    ChildProcess child;
    if (!startClient(child, command, "", logPath.empty() ? "/dev/null" : logPath)) {
        return false;
    }
    if (!waitForExit(child, commandSeconds)) {
        stopChild(child);
        return false;
    }
    return child.exitStatus == 0;
}

bool WaylandSession::typeKey(const std::string& key) {
    if (!runClient({"wtype", "-k", key})) {
        return false;
    }
    // When a virtual keyboard goes, sway keeps no keyboard with a keymap on the seat, and a client
    // that binds the seat's keyboard then gets its modifiers without a keymap, which SDL 2.26
    // does not survive; a keyboard held anew is the seat's again.
    stopChild(heldKeyboard);
    return holdKeyboard();
}

bool WaylandSession::holdKeyboard() {
    return startClient(heldKeyboard, {"wtype", "-k", "F24", "-s", "3600000"}, "",
                       logDirectory + "/held-keyboard.log");
}

bool WaylandSession::screenshot(RgbImage& image) const {
    const std::string path = logDirectory + "/grim.png";
    std::filesystem::remove(path);
    if (!lendFolder(logDirectory) || !runClient({"grim", path})) {
        return false;
    }
    return decodePng(path, image);
}

std::string WaylandSession::windowNode(const std::string& appId) const {
    const std::string path = logDirectory + "/tree.json";
    std::filesystem::remove(path);
    if (!lendFolder(logDirectory) || !runClient({"swaymsg", "-r", "-t", "get_tree"}, path)) {
        return {};
    }
    const std::string tree = withoutSpaces(fileText(path));
    const std::size_t at = tree.find("\"app_id\":\"" + appId + "\"");
    return at == std::string::npos ? std::string() : enclosingObject(tree, at);
}

bool WaylandSession::waitForWindowNode(const std::string& appId,
                                       const std::vector<std::string>& fields,
                                       double seconds) const {
    return waitUntil(
        [&] {
            const std::string node = windowNode(appId);
            for (const std::string& field : fields) {
                if (node.find(field) == std::string::npos) {
                    return false;
                }
            }
            return !node.empty();
        },
        seconds);
}
