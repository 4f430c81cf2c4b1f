/*
 * Answers device queries from values the host program set, falling back to what the operating
 * system reports. The overrides and the cached id share one mutex-guarded state. The device id
 * takes the longest path: override, then cache, then the file in the data folder, and last a new
 * random id that is stored and read back. Reset drops the overrides and the cache but leaves the
 * file, so the next query finds the same id there.
 */
#include "engine/platform/SystemInfo.h"

#include "engine/platform/Hash.h"

#include <openssl/rand.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "engine/log/Debug.h"
#include "engine/platform/Application.h"

namespace engine {

namespace {

constexpr const char* kIdFile = "device_id";

struct InfoState {
    std::mutex mutex;
    std::optional<std::string> deviceId;  // set by the host
    std::string cachedIdFolder;           // folder the cached id belongs to
    std::string cachedId;
    std::optional<std::string> deviceModel, deviceName, operatingSystem;
};

InfoState& State() {
    static InfoState state;
    return state;
}

// Decides whether file content can be used as an id. An empty string, which a missing file yields,
// fails on length, and upper-case digits are refused too.
bool IsId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Sixteen bytes at two hexadecimal digits each give the 32 that IsId demands. When RAND_bytes
// reports failure, std::random_device supplies one draw per byte, of which the low eight bits are
// kept.
std::string NewId() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        std::random_device rd;
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(rd());
    }
    return HexLower(bytes, sizeof bytes);
}

// Takes the first line only and trims trailing carriage returns and spaces, so an id saved with
// Windows line ends still passes IsId. A file that cannot be opened gives an empty string.
std::string ReadIdFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string id;
    if (in) std::getline(in, id);
    while (!id.empty() && (id.back() == '\r' || id.back() == ' ')) id.pop_back();
    return id;
}

// Stores the id without ever leaving a half-written file: write aside, then rename.
bool WriteIdFile(const std::filesystem::path& folder, const std::string& id) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;
    std::ostringstream tmpName;
    // Process and thread id in the name keep concurrent writers off each other's temporary file.
    // It lies in the same folder as the target because hard links and renames do not work across
    // file systems.
    tmpName << kIdFile << ".tmp" << ::getpid() << "-" << std::hash<std::thread::id>{}(std::this_thread::get_id());
    std::filesystem::path tmp = folder / tmpName.str();
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << id << "\n";
        if (!out) {
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::path target = folder / kIdFile;
    // A hard link creates the file only if it is absent, so concurrent first runs agree:
    // the first id stored wins.
    std::filesystem::create_hard_link(tmp, target, ec);
    // A failed link with a valid id in the target means another run was first: its id is kept and
    // the function still reports success. The rename also covers file systems without hard links,
    // where the target is absent and reads as empty.
    if (ec && !IsId(ReadIdFile(target))) {
        // The file is there but unreadable or damaged: replace it.
        std::error_code renameError;
        std::filesystem::rename(tmp, target, renameError);
        if (renameError) {
            std::filesystem::remove(tmp, ec);
            return false;
        }
        return true;
    }
    // After a successful link both names refer to the same data, so removing the temporary one
    // leaves the target intact.
    std::filesystem::remove(tmp, ec);
    return true;
}

std::string HostOperatingSystem() {
    utsname u{};
    if (uname(&u) != 0) return "Unknown";
    std::string os = std::string(u.sysname) + " " + u.release;
    // Pointer size tells the width of this program, not of the kernel: a 32-bit build on a 64-bit
    // system reports 32bit.
    os += sizeof(void*) == 8 ? " 64bit" : " 32bit";
    return os;
}

std::string HostName() {
    char name[256] = {};
    // The last byte is held back from the call and stays zero, so the name is terminated even if
    // it was cut short.
    if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
    return name;
}

}  // namespace

std::string SystemInfo::deviceUniqueIdentifier() {
    // Fetched before locking, so the mutex is not held during the call into Application.
    std::string folder = Application::persistentDataPath();
    std::lock_guard lock(State().mutex);
    auto& s = State();
    if (s.deviceId) return *s.deviceId;
    // The cache counts only for the folder it was read from; after a change of data path the id is
    // looked up again.
    if (!s.cachedId.empty() && s.cachedIdFolder == folder) return s.cachedId;
    std::filesystem::path dir(folder);
    std::string id = ReadIdFile(dir / kIdFile);
    if (!IsId(id)) {
        id = NewId();
        if (!WriteIdFile(dir, id)) {
            Debug::LogWarning("SystemInfo.deviceUniqueIdentifier: cannot store the id under " + folder +
                              "; it will change on the next run");
        } else {
            // Re-read: a concurrent first run may have stored its own id first.
            std::string stored = ReadIdFile(dir / kIdFile);
            if (IsId(stored)) id = stored;
        }
    }
    s.cachedIdFolder = folder;
    // An id that could not be stored is cached as well, so repeated queries in this run agree as
    // long as the folder stays the same and Reset is not called.
    s.cachedId = id;
    return id;
}

void SystemInfo::SetDeviceUniqueIdentifier(std::string id) {
    std::lock_guard lock(State().mutex);
    State().deviceId = std::move(id);
}

std::string SystemInfo::deviceModel() {
    std::lock_guard lock(State().mutex);
    return State().deviceModel.value_or("PC");
}
void SystemInfo::SetDeviceModel(std::string model) {
    std::lock_guard lock(State().mutex);
    State().deviceModel = std::move(model);
}
std::string SystemInfo::deviceName() {
    std::lock_guard lock(State().mutex);
    if (State().deviceName) return *State().deviceName;
    return HostName();
}
void SystemInfo::SetDeviceName(std::string name) {
    std::lock_guard lock(State().mutex);
    State().deviceName = std::move(name);
}
std::string SystemInfo::operatingSystem() {
    std::lock_guard lock(State().mutex);
    if (State().operatingSystem) return *State().operatingSystem;
    return HostOperatingSystem();
}
void SystemInfo::SetOperatingSystem(std::string os) {
    std::lock_guard lock(State().mutex);
    State().operatingSystem = std::move(os);
}
bool SystemInfo::is64Bit() { return sizeof(void*) == 8; }
int SystemInfo::processorCount() {
    unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when the count is unknown; callers get at least 1.
    return n ? static_cast<int>(n) : 1;
}
int SystemInfo::systemMemorySize() {
    long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 on failure, which is reported as 0 megabytes.
    if (pages <= 0 || size <= 0) return 0;
    // The product is formed in long long before dividing: 2097152 pages of 4096 bytes are
    // 8589934592 bytes, too many for an int, and give 8192.
    return static_cast<int>((static_cast<long long>(pages) * size) / (1024 * 1024));
}

void SystemInfo::Reset() {
    std::lock_guard lock(State().mutex);
    auto& s = State();
    s.deviceId.reset();
    s.cachedId.clear();
    s.cachedIdFolder.clear();
    s.deviceModel.reset();
    s.deviceName.reset();
    s.operatingSystem.reset();
}

}  // namespace engine
