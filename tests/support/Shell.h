#pragma once
// Runs real command-line peers (openssl, python3, unzip) from tests.
#include <cstdio>
#include <string>

namespace testsupport {

// Runs a shell command; returns its standard output, and the exit status in `status`.
inline std::string Shell(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) {
        if (status) *status = -1;
        return out;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    int rc = ::pclose(p);
    if (status) *status = rc;
    return out;
}

// `s` as one shell word, whatever it holds.
inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

// The digest `openssl md5 -r` prints for a file; empty when the command fails.
inline std::string OpensslMd5(const std::string& file) {
    int status = 0;
    const std::string out = Shell("openssl md5 -r " + Quote(file), &status);
    return status == 0 && out.size() >= 32 ? out.substr(0, 32) : std::string();
}

} // namespace testsupport
