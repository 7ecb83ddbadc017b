// What Windows says of itself and of the processor, for --info: the
// system's version as the system holds it (and Wine's, under Wine), the
// machine's name, the counter's rate and the microcode from the processor's
// registry entry, and the user's display language.
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "console.h"
#include "messages.h"

namespace console {

namespace {

template <typename F>
F Ntdll(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

std::string Utf8(const wchar_t* text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return "";
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], length, nullptr, nullptr);
    out.resize(static_cast<size_t>(length - 1));
    return out;
}

}  // namespace

SystemNames ReadSystemNames() {
    SystemNames names;
    names.os = "Windows";
    // The version as the system holds it: GetVersionEx answers what the
    // program's manifest lets it see, RtlGetVersion the truth.
    RTL_OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (auto get = Ntdll<LONG(WINAPI*)(RTL_OSVERSIONINFOW*)>("RtlGetVersion"); get && get(&version) == 0) {
        names.release = std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) +
                        "." + std::to_string(version.dwBuildNumber);
        names.version = "build " + std::to_string(version.dwBuildNumber);
        const std::string pack = Utf8(version.szCSDVersion);
        if (!pack.empty()) names.version += " " + pack;
    }
    // Wine says what it is and what it runs on; Windows has no such call.
    if (auto wine = Ntdll<const char*(CDECL*)()>("wine_get_version")) {
        names.version += std::string(" (Wine ") + wine();
        const char *system = nullptr, *release = nullptr;
        if (auto host = Ntdll<void(CDECL*)(const char**, const char**)>("wine_get_host_version")) {
            host(&system, &release);
            if (system && release) names.version += std::string(" on ") + system + " " + release;
        }
        names.version += ")";
    }
    SYSTEM_INFO info;
    GetNativeSystemInfo(&info);
    switch (info.wProcessorArchitecture) {
        case PROCESSOR_ARCHITECTURE_AMD64: names.architecture = "x86_64"; break;
        case PROCESSOR_ARCHITECTURE_INTEL: names.architecture = "i686"; break;
        case PROCESSOR_ARCHITECTURE_ARM64: names.architecture = "aarch64"; break;
        default: names.architecture = "architecture " + std::to_string(info.wProcessorArchitecture);
    }
    wchar_t host[256];
    DWORD length = sizeof host / sizeof host[0];
    if (GetComputerNameExW(ComputerNameDnsHostname, host, &length)) names.host = Utf8(host);
    return names;
}

// Windows keeps no kernel log to read a calibration from. What stands in for
// it is the rate the system measured at start and keeps in the processor's
// registry entry, in whole MHz.
const char* const kCounterRateLabel = N_("system's counter rate");
const char* const kNoCalibrationLine = "";

std::string ReadMicrocode(std::string& source) {
    // "Update Revision": eight bytes, the revision in the upper four.
    source = "HKLM\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0 Update Revision";
    unsigned char value[8] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                     L"Update Revision", RRF_RT_REG_BINARY, nullptr, value, &size) != ERROR_SUCCESS ||
        size != sizeof value)
        return "";
    const uint32_t revision = value[4] | value[5] << 8 | value[6] << 16 | static_cast<uint32_t>(value[7]) << 24;
    if (revision == 0) return "";
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(revision));
    return text;
}

// The name the system gives the processor; Windows lists no flags.
SystemIdentity ReadSystemIdentity() {
    SystemIdentity identity;
    identity.source = "HKLM\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0 ProcessorNameString";
    wchar_t name[256] = {};
    DWORD size = sizeof name;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                     L"ProcessorNameString", RRF_RT_REG_SZ, nullptr, name, &size) == ERROR_SUCCESS) {
        std::string text = Utf8(name);
        const size_t start = text.find_first_not_of(' ');
        const size_t end = text.find_last_not_of(' ');
        identity.modelName = start == std::string::npos ? "" : text.substr(start, end - start + 1);
    }
    return identity;
}

void ReadSystemCounterRate(double& mhz, std::string& source) {
    mhz = 0;
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", L"~MHz",
                     RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS &&
        value > 0) {
        mhz = value;
        source = N_("the registry's ~MHz of the first processor, in whole MHz");
        return;
    }
    source = N_("not in the registry (~MHz of the first processor)");
}

// gettext on Windows reads the user's display language where the environment
// names no locale; so does this.
const char* SystemLocale() {
    static std::string name = [] {
        wchar_t wide[LOCALE_NAME_MAX_LENGTH] = {};
        if (!LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), wide,
                              LOCALE_NAME_MAX_LENGTH, 0))
            return std::string();
        std::string text = Utf8(wide);  // "ru-RU"
        for (char& c : text)
            if (c == '-') c = '_';
        return text;
    }();
    return name.empty() ? nullptr : name.c_str();
}

}  // namespace console
