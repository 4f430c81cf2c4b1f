#pragma once
// Whether the packaged archives must be unpacked on this start, and the hand-off to the
// start-up sequence once the content in the version root is ready.
#include "core/Callback.h"
#include "update/Zip.h"

class AssetsUtil {
public:
    // Main thread. Reads the packaged list; runs `finishCall` at once when the installed list
    // carries the same stamp, else deletes the version root and unpacks everything. A missing
    // or unreadable packaged list stops here (logged): `finishCall` never runs.
    static void Decompress(Callback<> finishCall);
    // Unpacks `_zipFileInfo` unconditionally with the progress view, runs `finishCall`, then
    // writes the installed "zip.json".
    static void _TryDecompress(Callback<> finishCall);
    // True in the editor; on a device when the version root holds "version.json".
    static bool IsAssetsDecompressed();

    // The installed list: version root + "zip.json".
    static std::string InstalledListPath();

    static inline Zip::ZipFileListPtr _zipFileInfo;
};
