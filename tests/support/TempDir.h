#pragma once
// A fresh, private folder under the system temp folder for the life of the object; removed
// with everything in it afterwards. mkdtemp makes the name, so parallel test processes and
// leftovers of an earlier run never collide.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

// Makes a new, empty folder "<temp>/<prefix>XXXXXX"; the caller removes it.
inline std::filesystem::path MakeTempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temp folder from " + pattern);
    return pattern;
}

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "pennacrest-test-") : path_(MakeTempFolder(prefix)) {}
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as the framework writes roots: with a trailing "/".
    std::string str() const { return path_.string() + "/"; }

    // Writes `text` to `relative` inside the folder, making parent folders.
    void Write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path p = path_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    }

private:
    std::filesystem::path path_;
};

} // namespace testsupport
