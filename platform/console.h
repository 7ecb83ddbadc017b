// What the console program asks of the system it runs on, beside the calls
// the measurement core makes (core/platform.h): its CPUs, its terminal, its
// output, its interruptions and the facts --info reports. One implementation
// per system, picked by CMake: console_posix.cpp (Linux) and
// console_windows*.cpp (zentorik-cli.exe). What the processor itself says
// (CPUID) and what joins the two views is identity/, the same everywhere.
#pragma once

#include <string>
#include <vector>

#include "../identity/joined/topology.h"
#include "../identity/system/system.h"

namespace console {

// The name a user types to run the console: on Windows zentorik.exe is the
// window, so the console is zentorik-cli.
extern const char* const kProgramName;

// --- Output -------------------------------------------------------------

// Before anything is written: how a reader that goes away will be seen.
void PrepareOutput();

// Writes all of `text` (UTF-8) to standard output and flushes it. False, with
// errno set, when it could not be written. A reader that went away (a closed
// pipe) ends the program here, quietly, with status 141, as it ends any Unix
// filter; only where a POSIX caller ignores SIGPIPE is it an error like any
// other.
bool WriteOut(const std::string& text);

// With --raw the results are Windows-1251 bytes, not UTF-8: written as bytes
// even to a Windows console, which shows them in its own code page (chcp
// 1251). Nothing changes on Linux, where every write is bytes.
void WriteOutAsBytes(bool bytes);

// --output: from OpenResultsFile on, WriteOut writes to a new file in the
// folder of `path` instead of standard output. The new file is created
// exclusively, under a name with a random part (so nobody can have put a file
// or a link there first), with the mode any new file of the user's gets; `path`
// itself is left as it was until KeepResultsFile. A symbolic link is
// followed: the file it names (or would create) is the one replaced, through
// a new file in that file's folder. A device or a FIFO (a terminal, NUL,
// /dev/null) is opened and written to directly, as a redirect would, with no
// new file and nothing renamed. False, with errno set and nothing left
// behind, where the file cannot be created or `path` is a folder or a socket.
bool OpenResultsFile(const std::string& path);
// Flushes the new file to the disk and renames it over `path`, so that a
// reader finds the old file or the new one, whole, and never a part. False,
// with errno set, where it cannot; the new file is then removed.
bool KeepResultsFile();
// Closes and removes the new file; `path` stays as it was.
void DropResultsFile();

// The same to standard error, whose failures nobody can be told of.
void WriteErr(const std::string& text);

// Whether standard error is a terminal (a console on Windows).
bool StderrIsTerminal();

// The terminal's width in columns, 0 when it is not known. Between
// WatchTerminalWidth and StopWatchingTerminalWidth a change of width is seen
// at the next call.
void WatchTerminalWidth();
void StopWatchingTerminalWidth();
size_t TerminalWidth();

// The columns a line of text may take on the terminal standard output
// (`standardError`: standard error) writes to, read now: the terminal's
// width, one less on Windows, whose console moves the cursor to the next
// line as soon as the last column is written, so that a full line and its
// newline would leave an empty line under it. 0 where the stream is not a
// terminal (a pipe, a file).
size_t LineColumns(bool standardError);

// --- Interruptions ------------------------------------------------------

// From now on Ctrl-C (SIGINT), and SIGTERM where the system has it, set the
// interruption instead of ending the program. Ctrl-Break on Windows means
// what Ctrl-C means. A signal the program was started with ignored stays
// ignored.
void CatchInterrupt();

// 0, or the number of the signal that asked the run to stop (SIGINT or
// SIGTERM).
int Interruption();

// --- CPUs ---------------------------------------------------------------

// The logical CPUs this process may run on, ascending. On Windows a CPU's
// number counts the processor groups before its own.
std::vector<int> AllowedCpus();

// "0-3,5": ascending CPUs as Linux writes Cpus_allowed_list.
inline std::string CpuListText(const std::vector<int>& cpus) {
    std::string out;
    for (size_t i = 0; i < cpus.size();) {
        size_t j = i;
        while (j + 1 < cpus.size() && cpus[j + 1] == cpus[j] + 1) ++j;
        out += (out.empty() ? "" : ",") + std::to_string(cpus[i]);
        if (j > i) out += "-" + std::to_string(cpus[j]);
        i = j + 1;
    }
    return out;
}

// The CPU this thread runs on now, or -1.
int CurrentCpu();

// Restricts the measuring thread to the one CPU; false when the system
// refuses.
bool PinTo(int cpu);

// The logical CPUs online.
long OnlineCpus();

// What the system says the measuring thread may run on now ("3", "0-15"),
// and the system's own name for that, or "" when it cannot be read.
std::string CpusAllowedList();
extern const char* const kCpusAllowedName;  // "Cpus_allowed_list", "thread affinity"

// The time a CPU spent busy (user, nice, system, interrupts, and steal: a
// hypervisor's other guests) and the time this process ran, in seconds;
// both 0 where they cannot be read. `interrupts` is the part of `busy` that
// takes the CPU from whatever runs, at any priority: interrupt handlers and
// steal (Windows: interrupts and DPCs).
struct CpuTime {
    double busy = 0, own = 0, interrupts = 0;
};
CpuTime ReadCpuTime(int cpu);

// Wall-clock time in seconds since 1970.
double WallClockSeconds();

// This process's identifier, as the system numbers processes.
unsigned long ProcessId();

// --- What --info reports ----------------------------------------------

struct SystemNames {
    std::string os, release, version, architecture;
    std::string host;  // the machine's name on its network, "" where it has none
};
SystemNames ReadSystemNames();

// The counter's rate as the system gives it, in MHz (0 where it gives none),
// and where it was read or why it was not.
void ReadSystemCounterRate(double& mhz, std::string& source);
// What the system's figure is called in --info's text (a message to
// translate): the kernel's calibration on Linux, the registry's on Windows.
extern const char* const kCounterRateLabel;
// The end of a source that had no figure in it ("kernel log has no
// calibration line"), a message to translate.
extern const char* const kNoCalibrationLine;

// Where the system puts each CPU it describes (Linux's sysfs topology,
// Windows' GetLogicalProcessorInformationEx): its package and its core as
// numbers of the system's own, the same for the CPUs of one package or one
// core; -1 where it does not say. Windows gives each core an efficiency
// class (higher is faster); -1 elsewhere. Linux names a hybrid's kinds of
// core (its cpu_core and cpu_atom devices). The caches the system lists for
// the CPU, empty where it lists none (a guest whose kernel has no cache
// folders).
struct SystemCpuPlace {
    int cpu = -1;
    int package = -1, core = -1;
    int efficiencyClass = -1;
    CoreType coreType = CoreType::Unknown;
    std::vector<SystemCache> caches;
};
std::vector<SystemCpuPlace> ReadSystemTopology();

// The processor as the system names it: the kernel's model name and flags
// on Linux, the registry's ProcessorNameString on Windows (which lists no
// flags).
SystemIdentity ReadSystemIdentity();

// The processor's microcode revision as the system shows it ("0x1000065"),
// or "" where it shows none; `source` says where it was found, or where it
// was looked for.
std::string ReadMicrocode(std::string& source);

// How the system schedules the measuring thread now.
struct PriorityState {
    bool hasNice = false;
    int nice = 0;        // the process's nice value, where the system has one
    int level = 0;       // higher is more of the CPU: -nice, or the priority class's rank
    bool top = false;    // the highest level short of real time (nice -20; HIGH or above)
    bool realtime = false;  // SCHED_FIFO, REALTIME_PRIORITY_CLASS
    std::string policy;  // "SCHED_FIFO 99", "REALTIME_PRIORITY_CLASS, THREAD_PRIORITY_TIME_CRITICAL"
};
PriorityState ReadPriority();
// "nice -20, SCHED_FIFO 99": the state as --info gives it.
std::string PriorityDescription(const PriorityState& state);

// The warning where the raise was refused, saying how to grant it on this
// system (a message to translate, newline included).
extern const char* const kPriorityRefusedWarning;

// The C library's text of the error `number` (errno) in the language of
// the code `language` ("ru"), where the system has a locale of it and its
// translations (the environment's own locale where it is of that language,
// else ll_LL.UTF-8: ru_RU, de_DE), in English otherwise; UTF-8 either way.
std::string SystemErrorText(int number, const char* language);

// The name of a locale that stands where the environment names none, or
// null: on Windows the user's display language ("ru_RU"), as gettext
// reads it there; on Linux nothing (the C locale).
const char* SystemLocale();

}  // namespace console
