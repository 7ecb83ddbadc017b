// Machines the tests have met, as recorded there (tests/console/fixtures/):
// what CPUID told user space on each CPU (`cpuid -r`), what the kernel said
// (/proc/cpuinfo, sysfs, lscpu). Each view is held against its own kind of
// source: the CPUID decoding against the leaves as the vendor documents
// them, the system's view against what lscpu counted there. Where the two
// differ, --info says both.
//
// pvm-guest-on-turin: a guest under a second hypervisor layer. CPUID's
// brand is "Oxide Virtual Turin-like Processor", leaf 1 counts 254 logical
// processors a package with no core count beside it (0x80000008 ECX 0) and
// leaf 0x8000001E is zero on every CPU, so CPUID describes one core of 15
// threads; the kernel schedules 15 cores of one thread, lists no caches,
// and lists tsc_deadline_timer, which leaf 1 ECX bit 24 does not give.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../identity/cpuid/features.h"
#include "../../identity/joined/features.h"
#include "../../identity/joined/topology.h"
#include "../../identity/system/system.h"
#include "i18n/language.h"
#include "machine/cpu_names.h"
#include "machine/info.h"
#include "output/info_text.h"

namespace {

using console::CpuidKey;
using console::CpuidLeaves;

std::string Fixture(const std::string& machine, const std::string& file) {
    std::ifstream in(std::string(ZENTORIK_FIXTURES) + "/" + machine + "/" + file);
    EXPECT_TRUE(in) << machine << "/" << file;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// `cpuid -r`'s dump: "CPU n:" then "   0x00000001 0x00: eax=... ebx=... ecx=... edx=...".
std::map<int, CpuidLeaves> RawDump(const std::string& text) {
    std::map<int, CpuidLeaves> cpus;
    std::istringstream in(text);
    int cpu = -1;
    for (std::string line; std::getline(in, line);) {
        unsigned leaf, subleaf, a, b, c, d;
        if (std::sscanf(line.c_str(), "CPU %d:", &cpu) == 1) continue;
        if (std::sscanf(line.c_str(), " 0x%x 0x%x: eax=0x%x ebx=0x%x ecx=0x%x edx=0x%x", &leaf, &subleaf, &a, &b, &c,
                        &d) == 6)
            cpus[cpu][CpuidKey(leaf, subleaf)] = {a, b, c, d};
    }
    return cpus;
}

// The sysfs listing's package and core (the first CPU of core_cpus_list)
// of each CPU, as the console reads them there.
std::map<int, console::SystemPlace> SysfsPlaces(const std::string& text) {
    std::map<int, console::SystemPlace> places;
    std::istringstream in(text);
    int cpu = -1;
    for (std::string line; std::getline(in, line);) {
        int n;
        if (std::sscanf(line.c_str(), "== /sys/devices/system/cpu/cpu%d", &n) == 1) cpu = n;
        const size_t colon = line.find(": ");
        if (cpu < 0 || colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon), value = line.substr(colon + 2);
        if (key == "physical_package_id") places[cpu].package = std::stoi(value);
        if (key == "core_cpus_list") places[cpu].core = console::ParseCpuList(value).front();
    }
    return places;
}

struct LscpuCounts {
    size_t cpus = 0, packages = 0, cores = 0;
    unsigned threadsPerCore = 0;
};

// lscpu -p's CPU,Core,Socket table counted.
LscpuCounts Lscpu(const std::string& text) {
    std::istringstream in(text);
    std::set<int> sockets;
    std::map<std::pair<int, int>, unsigned> cores;
    LscpuCounts counts;
    for (std::string line; std::getline(in, line);) {
        int cpu, core, socket;
        if (line.empty() || line[0] == '#' || std::sscanf(line.c_str(), "%d,%d,%d", &cpu, &core, &socket) != 3) continue;
        ++counts.cpus;
        sockets.insert(socket);
        counts.threadsPerCore = std::max(counts.threadsPerCore, ++cores[{socket, core}]);
    }
    counts.packages = sockets.size();
    counts.cores = cores.size();
    return counts;
}

std::vector<console::LogicalCpu> Machine(const std::string& machine) {
    const std::map<int, CpuidLeaves> dump = RawDump(Fixture(machine, "cpuid-raw.txt"));
    const std::map<int, console::SystemPlace> system = SysfsPlaces(Fixture(machine, "sysfs-topology.txt"));
    std::vector<console::LogicalCpu> cpus;
    for (const auto& [cpu, leaves] : dump) {
        console::LogicalCpu c;
        c.cpu = cpu;
        c.read = true;
        c.place = console::DecodePlace(leaves);
        c.caches = console::DecodeCaches(leaves);
        if (system.count(cpu)) c.system = system.at(cpu);
        cpus.push_back(c);
    }
    return cpus;
}

constexpr uint64_t kKiB = 1024;

TEST(PvmGuestOnTurin, CpuidSaysWhatItsLeavesSay) {
    const std::map<int, CpuidLeaves> dump = RawDump(Fixture("pvm-guest-on-turin", "cpuid-raw.txt"));
    ASSERT_EQ(dump.size(), 15u);
    const CpuidLeaves& leaves = dump.begin()->second;
    const console::CpuIdentity id = console::DecodeCpuid(leaves);
    EXPECT_EQ(id.brand, "Oxide Virtual Turin-like Processor");
    EXPECT_EQ(id.family, 0x1Au);
    const std::vector<std::string> features = console::DecodeFeatures(leaves);
    EXPECT_EQ(std::count(features.begin(), features.end(), "tsc_deadline_timer"), 0);  // leaf 1 ECX bit 24 clear
    EXPECT_EQ(std::count(features.begin(), features.end(), "avx512f"), 1);
    // Leaves 4 and 0x8000001D are zero: AMD's legacy leaves describe the caches.
    const std::vector<console::CpuCache> caches = console::DecodeCaches(leaves);
    const struct {
        const char* name;
        uint64_t size;
        unsigned ways;
    } expected[] = {{"L1d", 48 * kKiB, 12}, {"L1i", 32 * kKiB, 8}, {"L2", 1024 * kKiB, 8}, {"L3", 1016 * 512 * kKiB, 0}};
    ASSERT_EQ(caches.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(console::CacheName(caches[i]), expected[i].name);
        EXPECT_EQ(caches[i].size, expected[i].size) << expected[i].name;
        EXPECT_EQ(caches[i].ways, expected[i].ways) << expected[i].name;
        EXPECT_EQ(caches[i].source, i < 2 ? "leaf 0x80000005" : "leaf 0x80000006");
    }
}

// Each view counted as its own source counts: the system's as lscpu did
// there, CPUID's one core of all 15 threads; --cpu one-per-core follows the
// system, one CPU of each of its 15 cores.
TEST(PvmGuestOnTurin, EachViewCountsAsItsOwnSource) {
    const std::vector<console::LogicalCpu> cpus = Machine("pvm-guest-on-turin");
    const console::MachineTopology t = console::SummarizeTopology(cpus);
    const LscpuCounts lscpu = Lscpu(Fixture("pvm-guest-on-turin", "lscpu-p.txt"));
    ASSERT_TRUE(t.systemKnown);
    EXPECT_EQ(t.logical, lscpu.cpus);
    EXPECT_EQ(t.system.packages, lscpu.packages);
    EXPECT_EQ(t.system.cores, lscpu.cores);
    EXPECT_EQ(t.system.threadsPerCore, lscpu.threadsPerCore);
    EXPECT_EQ(t.Cpuid(), (console::TopologyCounts{1, 1, 15}));
    EXPECT_EQ(t.Acting(), t.system);
    // sysfs lists no caches there, lscpu none: the system's view has none.
    EXPECT_NE(Fixture("pvm-guest-on-turin", "lscpu-caches.json").find("\"caches\": [\n\n   ]"), std::string::npos);
    EXPECT_TRUE(t.systemCaches.empty());
    EXPECT_EQ(t.caches.size(), 4u);

    bool known = false;
    std::string error;
    const std::vector<int> named = console::CpusNamed("one-per-core", cpus, known, error);
    EXPECT_EQ(named.size(), lscpu.cores);
    EXPECT_EQ(named.front(), 0);
}

console::MachineInfo PvmInfo() {
    console::MachineInfo info;
    const std::map<int, CpuidLeaves> dump = RawDump(Fixture("pvm-guest-on-turin", "cpuid-raw.txt"));
    const CpuidLeaves& leaves = dump.begin()->second;
    info.cpu = console::DecodeCpuid(leaves);
    info.caches = console::DecodeCaches(leaves);
    info.features = console::DecodeFeatures(leaves);
    info.system = console::ParseCpuinfo(Fixture("pvm-guest-on-turin", "proc-cpuinfo.txt"));
    info.logical = Machine("pvm-guest-on-turin");
    for (const auto& c : info.logical) info.allowedCpus.push_back(c.cpu);
    info.onlineCpus = static_cast<long>(info.logical.size());
    info.topology = console::SummarizeTopology(info.logical);
    info.microcodeSource = "/proc/cpuinfo";
    info.kernelCalibrationSource = "kernel log";
    return info;
}

// The two views where they differ, one line each, in both languages; where
// the system lists no caches, the caches are said to be CPUID's.
TEST(PvmGuestOnTurin, InfoSaysBothViews) {
    const console::MachineInfo info = PvmInfo();
    EXPECT_EQ(info.system.modelName, "AMD EPYC");
    const console::FeatureDifference d = console::CompareFeatures(info.features, info.system);
    EXPECT_EQ(std::count(d.systemOnly.begin(), d.systemOnly.end(), "tsc_deadline_timer"), 1);

    console::SetLanguage(console::LanguageCalled("en"));
    const std::string english = console::InfoText(info);
    if (std::getenv("ZENTORIK_SHOW_INFO")) std::printf("%s", english.c_str());
    for (const char* line : {
             "brand                   CPUID's brand string: Oxide Virtual Turin-like Processor\n"
             "                        the system's model name: AMD EPYC\n",
             "topology                packages: 1, cores: 15, threads per core: 1 (the system's; CPUID's differ, as "
             "a virtual machine's may)\n"
             "                        the system schedules 1 package, 15 cores, 1 thread per core\n"
             "                        CPUID's leaf 1 describes 1 package, 1 core, 15 threads per core\n",
             "                        as CPUID describes them; the system lists no caches\n",
             "                        the system lists, CPUID lacks: tsc_deadline_timer",
         })
        EXPECT_NE(english.find(line), std::string::npos) << line << "\n" << english;

    console::SetLanguage(console::LanguageCalled("ru"));
    const std::string russian = console::InfoText(info);
    if (std::getenv("ZENTORIK_SHOW_INFO")) std::printf("%s", russian.c_str());
    for (const char* line : {"система планирует: 1 корпус, 15 ядер, 1 поток на ядро\n",
                             "CPUID (leaf 1) описывает: 1 корпус, 1 ядро, 15 потоков на ядро\n",
                             "модель по системе: AMD EPYC\n"})
        EXPECT_NE(russian.find(line), std::string::npos) << line << "\n" << russian;
    console::SetLanguage(console::LanguageCalled("en"));
}

// Russian's three forms and English's two, by the one rule.
TEST(Plurals, FollowEachLanguagesRule) {
    const struct {
        unsigned long count;
        unsigned russian, english;
    } cases[] = {{0, 2, 1}, {1, 0, 0}, {2, 1, 1}, {4, 1, 1}, {5, 2, 1}, {11, 2, 1}, {12, 2, 1}, {14, 2, 1},
                 {21, 0, 1}, {22, 1, 1}, {25, 2, 1}, {101, 0, 1}, {111, 2, 1}, {112, 2, 1}, {1004, 1, 1}};
    for (const auto& c : cases) {
        console::SetLanguage(console::LanguageCalled("ru"));
        EXPECT_EQ(console::PluralForm(c.count), c.russian) << c.count;
        console::SetLanguage(console::LanguageCalled("en"));
        EXPECT_EQ(console::PluralForm(c.count), c.english) << c.count;
    }
    console::SetLanguage(console::LanguageCalled("ru"));
    EXPECT_EQ(console::Counted(21, "core", "cores"), "21 ядро");
    EXPECT_EQ(console::Counted(3, "core", "cores"), "3 ядра");
    EXPECT_EQ(console::Counted(13, "core", "cores"), "13 ядер");
    console::SetLanguage(console::LanguageCalled("en"));
    EXPECT_EQ(console::Counted(1, "core", "cores"), "1 core");
    EXPECT_EQ(console::Counted(15, "core", "cores"), "15 cores");
}

// The system's caches summed as lscpu sums them: an instance is the CPUs
// the system says share it; each CPU's instance follows that sharing.
TEST(SystemCaches, AreCountedByTheirSharing) {
    std::vector<console::LogicalCpu> cpus(4);
    for (int cpu = 0; cpu < 4; ++cpu) {
        console::LogicalCpu& c = cpus[static_cast<size_t>(cpu)];
        c.cpu = cpu;
        c.read = true;
        c.place.known = true;
        c.place.core = static_cast<unsigned>(cpu);  // CPUID: four cores
        c.system.package = 0;
        c.system.core = cpu / 2;  // the system: two cores of two threads
        const std::vector<int> core = {cpu / 2 * 2, cpu / 2 * 2 + 1};
        c.system.caches = {{1, console::CpuCache::Type::Data, 32 * kKiB, 8, 64, 64, core},
                           {3, console::CpuCache::Type::Unified, 8192 * kKiB, 16, 64, 8192, {0, 1, 2, 3}}};
    }
    const console::MachineTopology t = console::SummarizeTopology(cpus);
    ASSERT_EQ(t.systemCaches.size(), 2u);
    EXPECT_EQ(t.systemCaches[0].instances, 2u);
    EXPECT_EQ(t.systemCaches[0].totalSize, 64 * kKiB);
    EXPECT_EQ(t.systemCaches[1].instances, 1u);
    std::vector<long> l1Of;
    for (const auto& of : t.systemCacheInstanceOf) l1Of.push_back(of[0]);
    EXPECT_EQ(l1Of, (std::vector<long>{0, 0, 1, 1}));
    EXPECT_EQ(t.system, (console::TopologyCounts{1, 2, 2}));
    bool known = false;
    std::string error;
    EXPECT_EQ(console::CpusNamed("one-per-core", cpus, known, error), (std::vector<int>{0, 2}));
}

// The kinds of core, and the run's labels that name them, follow the
// system where it names them, and Windows' efficiency classes where they
// tell cores apart; else CPUID's.
TEST(CoreTypes, FollowTheSystemWhereItSays) {
    const struct {
        const char* label;
        std::vector<int> classes;                  // -1: none given
        std::vector<console::CoreType> systemTypes;  // empty: none named
        std::vector<int> performance;              // expected
    } cases[] = {
        {"cpuid alone", {-1, -1, -1}, {}, {0}},
        {"classes equal", {0, 0, 0}, {}, {0}},
        {"classes differ", {1, 0, 1}, {}, {0, 2}},
        {"linux names them",
         {-1, -1, -1},
         {console::CoreType::Efficiency, console::CoreType::Performance, console::CoreType::Performance},
         {1, 2}},
    };
    for (const auto& c : cases) {
        std::vector<console::LogicalCpu> cpus(3);
        for (size_t i = 0; i < 3; ++i) {
            cpus[i].cpu = static_cast<int>(i);
            cpus[i].read = cpus[i].place.known = true;
            cpus[i].place.core = static_cast<unsigned>(i);
            cpus[i].place.coreType = i == 0 ? console::CoreType::Performance : console::CoreType::Efficiency;
            cpus[i].system.efficiencyClass = c.classes[i];
            if (!c.systemTypes.empty()) cpus[i].system.coreType = c.systemTypes[i];
        }
        const console::MachineTopology t = console::SummarizeTopology(cpus);
        std::vector<int> performance;
        for (const auto& [type, list] : t.coreTypes)
            if (type == console::CoreType::Performance) performance = list;
        EXPECT_EQ(performance, c.performance) << c.label;
        // A run's labels name the kind the topology joins, too.
        console::SetLanguage(console::LanguageCalled("en"));
        console::SetCoreTypesOfRun(cpus);
        const int first = c.performance.front();
        EXPECT_EQ(console::CpuLabel(first), "CPU " + std::to_string(first) + " (performance)") << c.label;
    }
    console::SetCoreTypesOfRun({});
}

// The microcode revision: /proc/cpuinfo's line, else sysfs's file of the
// number alone, each read by its own parser.
TEST(Microcode, EachSourceByItsOwnForm) {
    const char* const withLine = "processor\t: 0\nvendor_id\t: AuthenticAMD\nmicrocode\t: 0xa101144\ncpu MHz\t\t: 1\n";
    const std::string withoutLine = Fixture("pvm-guest-on-turin", "proc-cpuinfo.txt");
    const struct {
        const char* label;
        std::string cpuinfo, sysfs;
        const char* revision;
        const char* source;
    } cases[] = {
        {"cpuinfo's line", withLine, "0xb002110\n", "0xa101144", "/proc/cpuinfo"},
        {"sysfs's file where cpuinfo has none", withoutLine, "0xb002110\n", "0xb002110", "sysfs"},
        {"neither", withoutLine, "", "", "/proc/cpuinfo"},
        {"sysfs's file in cpuinfo's form is none", withoutLine, "microcode\t: 0x1\n", "", "/proc/cpuinfo"},
    };
    for (const auto& c : cases) {
        std::string source;
        EXPECT_EQ(console::MicrocodeOfSystem(c.cpuinfo, c.sysfs, "sysfs", source), c.revision) << c.label;
        EXPECT_EQ(source, c.source) << c.label;
    }
    EXPECT_EQ(console::MicrocodeFromCpuinfo(withLine), "0xa101144");
    EXPECT_EQ(console::MicrocodeFromCpuinfo(withoutLine), "");
    EXPECT_EQ(console::MicrocodeFromSysfs("0xa101144\n"), "0xa101144");
    EXPECT_EQ(console::MicrocodeFromCpuinfo("0xa101144\n"), "");
}

}  // namespace
