#include "platform/linux/start_tree.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct ProcessRow {
    int pid;
    int parent;
    int session;
};

// The processes that still run (zombies have ended), from /proc/N/stat:
// "pid (name) state parent group session ...", where the name may hold
// spaces and parentheses of its own.
std::vector<ProcessRow> RunningProcesses() {
    std::vector<ProcessRow> rows;
    DIR* proc = opendir("/proc");
    if (!proc) return rows;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end) continue;
        const std::string path = std::string("/proc/") + entry->d_name + "/stat";
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;  // ended meanwhile
        char text[512];
        const ssize_t got = read(fd, text, sizeof text - 1);
        close(fd);
        if (got <= 0) continue;
        text[got] = '\0';
        const char* afterName = std::strrchr(text, ')');
        char state = 0;
        int parent = 0, group = 0, session = 0;
        if (!afterName || std::sscanf(afterName + 1, " %c %d %d %d", &state, &parent, &group, &session) != 4 ||
            state == 'Z' || state == 'X')
            continue;
        rows.push_back({static_cast<int>(pid), parent, session});
    }
    closedir(proc);
    return rows;
}

// The sessions of Tolvane's starts that may still have members; pruned at
// each start, so that it holds no more than the sessions that still live.
std::set<int> g_startedSessions;

}  // namespace

StartTree::StartTree() {
    const int self = getpid();
    std::set<int> living;
    for (const ProcessRow& row : RunningProcesses()) {
        living.insert(row.session);
        if (row.parent == self) childrenBefore_.insert(row.pid);
    }
    // A pass over /proc may miss a process born while it reads (a launcher
    // that forks and ends at once): a session whose process group still
    // answers is kept too.
    for (auto it = g_startedSessions.begin(); it != g_startedSessions.end();)
        it = living.count(*it) || kill(-*it, 0) == 0 || errno == EPERM ? std::next(it) : g_startedSessions.erase(it);
}

void StartTree::Started(int pid) {
    session_ = pid;
    g_startedSessions.insert(pid);
}

bool StartTree::Lives() const {
    // Most of a tree stays in the start's own process group.
    if (kill(-session_, 0) == 0 || errno == EPERM) return true;
    const int self = getpid();
    // A pass may miss a process that changes while it reads (one that a
    // launcher's daemon starts as it ends): the tree has ended only when a
    // second pass, begun after the first, finds none of it either.
    for (int pass = 0; pass < 2; ++pass) {
        for (const ProcessRow& row : RunningProcesses()) {
            if (row.session == session_) return true;
            const bool orphan = row.parent == self && !childrenBefore_.count(row.pid);
            if (orphan && !g_startedSessions.count(row.session)) return true;
        }
    }
    return false;
}
