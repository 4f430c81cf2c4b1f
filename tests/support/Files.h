#pragma once
// Whole-file reads and writes for test fixtures, always binary so bytes round-trip exactly.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

// Writes `bytes` to `path`, replacing it and making its parent folders.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The whole content of `path`; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace testsupport
