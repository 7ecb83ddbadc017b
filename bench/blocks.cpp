/*
 * Starts the console program as a child, turns the JSON lines from its pipe into timed blocks, and
 * picks series of numbers out of them. RunProgram appends to the caller's vector, and what it
 * appended stays there even when it returns false. Readings and WallTimes filter that vector by
 * command and warm-up and keep its order.
 */
#include "blocks.h"

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "output/json.h"

namespace accuracy {

double Seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC_RAW, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool RunProgram(const std::string& binary, bool warm, size_t run, std::vector<Block>& blocks) {
    const unsigned runs = 1;
    int out[2];
    if (pipe(out) != 0) return false;
    std::vector<const char*> argv = {binary.c_str(), "--repeat", "1", "--json"};
    for (size_t m = 0; m < kCommandCount; ++m) argv.push_back(kCommandTable[m].name);
    argv.push_back(nullptr);

    double last = Seconds();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execv(binary.c_str(), const_cast<char* const*>(argv.data()));
        // Reached only if execv fails; _exit leaves the stdio buffers copied from the parent
        // unflushed.
        _exit(127);
    }
    // While the parent holds a write end, read would never report the end of the output.
    close(out[1]);
    std::string pending;
    std::vector<size_t> seen(kCommandCount, 0);
    char buffer[4096];
    bool good = true;
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        // One moment serves all lines of a read: with last at 10.0 s and now at 10.5 s, the first
        // block gets 500 ms and a second in the same read 0 ms.
        double now = Seconds();
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            // The context, careful figures, summary and end are records of
            // other types: the readings are in the blocks alone. The
            // context's moment starts the first block's time.
            if (console::RecordType(pending.substr(0, end)) != "block") {
                last = now;
                continue;
            }
            console::Block read;
            if (!console::ReadBlockJson(pending.substr(0, end), read) || !read.command) {
                std::fprintf(stderr, "zentorik_accuracy: not a block: %s\n", pending.substr(0, end).c_str());
                // Reading goes on after a bad line, so the child cannot stall on a full pipe; last
                // stays, so the next block's time includes this one's.
                good = false;
                continue;
            }
            Block block{read.command, run, warm, read.values, (now - last) * 1000.0};
            last = now;
            // The subtraction gives an index only for a pointer into kCommandTable.
            ++seen[static_cast<size_t>(block.command - kCommandTable)];
            blocks.push_back(block);
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "zentorik_accuracy: %s ended with status %d\n", binary.c_str(),
                     WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        return false;
    }
    for (size_t m = 0; m < kCommandCount; ++m)
        if (seen[m] != runs) {
            std::fprintf(stderr, "zentorik_accuracy: %zu blocks of %s, not %u\n", seen[m],
                         kCommandTable[m].name, runs);
            good = false;
        }
    return good;
}

std::vector<double> Readings(const std::vector<Block>& blocks, const Command* command, size_t line, bool warm) {
    std::vector<double> readings;
    // A block with too few values is skipped, so a position in the result need not match the
    // round.
    for (const Block& b : blocks)
        if (b.command == command && b.warm == warm && line < b.values.size()) readings.push_back(b.values[line]);
    return readings;
}

std::vector<double> WallTimes(const std::vector<Block>& blocks, const Command* command, bool warm) {
    std::vector<double> wall;
    for (const Block& b : blocks)
        if (b.command == command && b.warm == warm) wall.push_back(b.wallMs);
    return wall;
}

}  // namespace accuracy
