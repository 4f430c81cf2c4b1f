// Fuzzes what the install step reads from the package: the archive list "zip.json" and the
// unpacking of an archive held in memory. A list parses or is refused and writes back to the
// same list; an archive unpacks or reports why, and never writes outside its target folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/MainThreadActionQueue.h"
#include "engine/log/Debug.h"
#include "update/Zip.h"

namespace fs = std::filesystem;

namespace {

// <tmp>/pennacrest-fuzz-zip-<pid>/out/ is the target; nothing may appear beside "out".
fs::path g_sandbox;

bool OnlyInsideTarget(const fs::path& target) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(g_sandbox, ec))
        if (e.path() != target) return false;
    // A symbolic link inside the target could be followed by a later write.
    for (auto it = fs::recursive_directory_iterator(target, fs::directory_options::none, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        if (it->is_symlink(ec)) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    g_sandbox = fs::temp_directory_path() / ("pennacrest-fuzz-zip-" + std::to_string(::getpid()));
    fs::create_directories(g_sandbox);
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_sandbox, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t* body = data + 1;
    const std::size_t n = size - 1;
    if (data[0] & 1) {
        auto list = ZipFileList::FromJson(std::string(reinterpret_cast<const char*>(body), n));
        if (!list) return 0;
        auto again = ZipFileList::FromJson(list->ToJson());
        if (!again || again->zipFiles != list->zipFiles || again->allSize != list->allSize || again->md5 != list->md5)
            std::abort();
        return 0;
    }
    const fs::path target = g_sandbox / "out";
    std::error_code ec;
    fs::remove_all(target, ec);
    Zip::ResetUnzipState();
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(body, body + n);
    const std::string result = Zip::UnZip(bytes, target.string() + "/", {}, {});
    if (result != "Unzip succeed!" && result.rfind("Unzip exception :", 0) != 0) std::abort();
    if (!OnlyInsideTarget(target)) std::abort();
    // The report handed to the main thread.
    MainThreadActionQueue::Process();
    if (MainThreadActionQueue::Count() != 0) std::abort();
    return 0;
}
