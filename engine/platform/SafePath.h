#pragma once
// The one rule for names from outside (archive entries, bundle names, resource paths, download
// paths) that are joined under a folder: they must not lead out of it.
#include <string_view>

namespace engine {

// True when some segment of `path` is exactly "..", with '/' and '\' both taken as separators
// (archives made on Windows use either).
bool HasDotDotSegment(std::string_view path);

// Whether `path` stays below any folder it is joined to: not empty, not rooted ('/' or '\'),
// no drive letter ("C:..."), no NUL (it would cut the name short at the system call) and no ".."
// segment. Empty and "." segments and a trailing '/' pass: they stay inside.
bool IsSafeRelativePath(std::string_view path);

} // namespace engine
