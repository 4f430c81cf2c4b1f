/*
 * Judges a path purely by its text: quick tests on the leading characters and a search for NUL
 * come before the segment scan.
 */
#include "engine/platform/SafePath.h"

namespace engine {

bool HasDotDotSegment(std::string_view path) {
    std::size_t start = 0;
    // `<=` admits an empty last segment; in "a/.." the segments start at 0 and 2, and the second
    // matches.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (end - start == 2 && path.compare(start, 2, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

bool IsSafeRelativePath(std::string_view path) {
    if (path.empty()) return false;
    if (path.front() == '/' || path.front() == '\\') return false;
    if (path.size() >= 2 && path[1] == ':') return false;
    if (path.find('\0') != std::string_view::npos) return false;
    return !HasDotDotSegment(path);
}

} // namespace engine
