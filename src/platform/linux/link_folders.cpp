#include "platform/linux/link_folders.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>

namespace {

// Linux gives up on a path after 40 links.
constexpr int kMostLinks = 40;

std::deque<std::string> Names(const std::string& path) {
    std::deque<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) names.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return names;
}

std::string Parent(const std::string& folder) {
    const size_t slash = folder.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string WorkingFolder() {
    char here[PATH_MAX];
    return getcwd(here, sizeof here) ? here : "/";
}

}  // namespace

std::vector<std::string> LinkFolders(const std::string& path) {
    std::vector<std::string> folders;
    const auto add = [&folders](const std::string& folder) {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    };
    std::string real = !path.empty() && path[0] == '/' ? "/" : WorkingFolder();
    std::deque<std::string> pending = Names(path);
    int links = 0;
    while (!pending.empty()) {
        const std::string name = pending.front();
        pending.pop_front();
        if (name == ".") continue;
        if (name == "..") {
            real = Parent(real);
            continue;
        }
        const std::string next = Join(real, name);
        struct stat status;
        if (lstat(next.c_str(), &status) != 0) {
            // Nothing there: the folder it would be made in, when it is the last name.
            if (pending.empty()) add(real);
            return folders;
        }
        if (!S_ISLNK(status.st_mode)) {
            real = next;
            continue;
        }
        add(real);
        char target[PATH_MAX];
        const ssize_t length = readlink(next.c_str(), target, sizeof target);
        if (length <= 0 || ++links > kMostLinks) return folders;
        const std::string to(target, static_cast<size_t>(length));
        if (to[0] == '/') real = "/";
        std::deque<std::string> more = Names(to);
        pending.insert(pending.begin(), more.begin(), more.end());
    }
    add(Parent(real));
    return folders;
}
