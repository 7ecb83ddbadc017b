// --output's file on POSIX: written beside FILE under a name nobody can
// foresee, and renamed over FILE only once it is whole. A symbolic link is
// followed, so that what is replaced is the file it names, in that file's
// folder; a device or a FIFO (a terminal, /dev/null, a pipe someone reads)
// is written to directly, as a shell's redirect writes to it, since renaming
// over it would put a regular file in place of the device.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console.h"
#include "results_file.h"

namespace console {

namespace {

// --output's file while it is written, and where it goes; no temporary
// where the file is a device or a FIFO written to directly.
int resultsFd = -1;
std::string resultsPath, resultsTemporary;
bool resultsDirect = false;

// A part of a name nobody can foresee: from the kernel's random source, or,
// where that fails, from the clock and the process (the exclusive creation
// still refuses any file that is there already).
std::string RandomPart() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[12];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        unsigned long long mix = static_cast<unsigned long long>(t.tv_nsec) * 0x9E3779B97F4A7C15ull ^
                                 static_cast<unsigned long long>(getpid()) << 32 ^
                                 static_cast<unsigned long long>(t.tv_sec);
        for (unsigned char& b : bytes) {
            mix = mix * 6364136223846793005ull + 1442695040888963407ull;
            b = static_cast<unsigned char>(mix >> 56);
        }
    }
    std::string part;
    for (unsigned char b : bytes) part += kLetters[b % (sizeof kLetters - 1)];
    return part;
}

}  // namespace

bool ResultsFileOpen() { return resultsFd >= 0; }

bool WriteResultsFile(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const ssize_t n = write(resultsFd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        at += static_cast<size_t>(n);
    }
    return true;
}

namespace {

// Where a chain of symbolic links from `path` ends: the path of the first
// name on it that is not a link, there or not (a dangling link ends at the
// name it would create). False, with errno, for a chain that loops.
bool FollowLinks(std::string& path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link {};
        if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
        std::string target(link.st_size > 0 ? static_cast<size_t>(link.st_size) + 1 : 4096, '\0');
        const ssize_t n = readlink(path.c_str(), &target[0], target.size());
        if (n < 0) return false;
        target.resize(static_cast<size_t>(n));
        const size_t slash = path.rfind('/');
        if (target.empty() || target[0] == '/' || slash == std::string::npos) path = target;
        else path = path.substr(0, slash + 1) + target;
    }
    errno = ELOOP;
    return false;
}

}  // namespace

bool OpenResultsFile(const std::string& asked) {
    std::string path = asked;
    if (path.empty() || path.back() == '/') {
        errno = EISDIR;
        return false;
    }
    if (!FollowLinks(path)) return false;
    struct stat existing {};
    if (lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (S_ISDIR(existing.st_mode)) {
            errno = EISDIR;
            return false;
        }
        // A socket, or anything else that takes no file: refused as a
        // redirect to it is.
        if (!S_ISCHR(existing.st_mode) && !S_ISBLK(existing.st_mode) && !S_ISFIFO(existing.st_mode)) {
            errno = ENXIO;
            return false;
        }
        // A FIFO's open waits for its reader, as a redirect's does.
        const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return false;
        resultsFd = fd;
        resultsPath = path;
        resultsTemporary.clear();
        resultsDirect = true;
        return true;
    }
    // ".NAME.RANDOM" beside it: hidden, and never ending as NAME does, so
    // that a collector reading *.prom passes it by.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = folder + "." + name + "." + RandomPart();
        // 0666 less the umask: the mode of any file the user creates.
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        resultsFd = fd;
        resultsPath = path;
        resultsTemporary = temporary;
        resultsDirect = false;
        return true;
    }
    return false;
}

bool KeepResultsFile() {
    if (resultsFd < 0) return true;
    if (resultsDirect) {
        // What was written has gone to the device or the reader already.
        const bool closed = close(resultsFd) == 0;
        resultsFd = -1;
        return closed;
    }
    bool kept = fsync(resultsFd) == 0;
    int error = errno;
    if (close(resultsFd) != 0 && kept) {
        kept = false;
        error = errno;
    }
    resultsFd = -1;
    if (kept && rename(resultsTemporary.c_str(), resultsPath.c_str()) == 0) return true;
    if (kept) error = errno;
    unlink(resultsTemporary.c_str());
    errno = error;
    return false;
}

void DropResultsFile() {
    if (resultsFd < 0) return;
    close(resultsFd);
    resultsFd = -1;
    if (!resultsDirect) unlink(resultsTemporary.c_str());
}

}  // namespace console
