// Samples the resident memory of a process and all its descendants every 100 ms until the
// process ends, then prints "TREE_PEAK_KIB WORKERS_PEAK_KIB": the largest sum over the whole
// tree, and over the processes in it named folivane-engine. It reads /proc itself: one
// `ps -e | awk` per sample took about 40 ms of CPU, a fifth of a core at ten samples a second,
// taken from a benchmark that keeps every core busy.
//
//   tree_memory PID

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>

namespace {

struct Process {
    long parent = 0;
    long rssPages = 0;
    std::string name;
    char state = '?';
};

// pid (name) state ppid ... with the resident set size in pages as the 24th field; the name may
// hold spaces and parentheses, so the fields are counted from the last ')'.
bool ReadProcess(long pid, Process &out)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return false;
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    out.name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 24 && rest >> field; ++i) {
        if (i == 3)
            out.state = field.empty() ? '?' : field[0];
        else if (i == 4)
            out.parent = std::atol(field.c_str());
        else if (i == 24)
            out.rssPages = std::atol(field.c_str());
    }
    return true;
}

std::unordered_map<long, Process> AllProcesses()
{
    std::unordered_map<long, Process> all;
    if (DIR *proc = ::opendir("/proc")) {
        while (const dirent *entry = ::readdir(proc)) {
            char *end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            Process p;
            if (pid > 0 && *end == '\0' && ReadProcess(pid, p))
                all.emplace(pid, std::move(p));
        }
        ::closedir(proc);
    }
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || std::atol(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: tree_memory PID\n");
        return 2;
    }
    const long top = std::atol(argv[1]);
    const long pageKib = ::sysconf(_SC_PAGESIZE) / 1024;
    long treePeak = 0, workersPeak = 0;
    for (;;) {
        const auto all = AllProcesses();
        const auto self = all.find(top);
        if (self == all.end() || self->second.state == 'Z')
            break;
        long tree = 0, workers = 0;
        for (const auto &[pid, p] : all) {
            long q = pid;
            for (int depth = 0; q > 1 && q != top && depth < 64; ++depth) {
                const auto up = all.find(q);
                q = up == all.end() ? 0 : up->second.parent;
            }
            if (q != top)
                continue;
            tree += p.rssPages * pageKib;
            if (p.name == "folivane-engine")
                workers += p.rssPages * pageKib;
        }
        treePeak = std::max(treePeak, tree);
        workersPeak = std::max(workersPeak, workers);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("%ld %ld\n", treePeak, workersPeak);
    return 0;
}
