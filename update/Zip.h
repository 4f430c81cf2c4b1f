#pragma once
// The packaged archives: their list ("zip.json"), unpacking on worker threads (at most
// `maxThread` archives at once) and the build-side packer that cuts a content folder into
// archives of about `blockCellSize` uncompressed bytes.
#include "core/Callback.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct zip;

// One packing run: the archives in the order written, their total uncompressed size and
// the run's stamp. "zip.json" is this record with its members in this order.
struct ZipFileList {
    std::vector<std::string> zipFiles;
    std::int64_t allSize = 0;
    std::string md5;

    std::string ToJson() const;
    // Empty when `text` is not a JSON object of that shape.
    static std::optional<ZipFileList> FromJson(const std::string& text);
};

class Zip {
public:
    using ZipFileList = ::ZipFileList;
    using ZipFileListPtr = std::shared_ptr<ZipFileList>;
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    // Reads the list at `zipJsonFile` (a URL) step by step on the main thread and calls `call`
    // with it, or with null on failure (after logging why).
    static void GetZipFileInfo(const std::string& zipJsonFile, Callback<ZipFileListPtr> call);
    // Unpacks every archive of the list into the version root.
    static void UnZipFiles(ZipFileListPtr zipListInfo, Callback<float> updateCall, Callback<std::string> allFinishCall);
    // Reads one packaged archive and unpacks it into `targetPath` on a new worker thread.
    static void UnzipStreamingAsset(const std::string& zipFileName, const std::string& targetPath,
                                    Callback<float> updateCall, Callback<std::string> endCall);
    // Unpacks an archive held in memory into `targetFold` (ends with "/"); blocking, any
    // thread. Reports go through the main-thread action queue. Returns the result text.
    static std::string UnZip(Bytes data, const std::string& targetFold, Callback<float> updateCallback,
                             Callback<std::string> endCallback);

    // The packer.
    static void Compress(const std::string& source, const std::string& zipPath, const std::string& zipFileName);
    static void ZipAssets(const std::string& srcFolder, const std::string& targetFolder, const std::string& zipFileName);
    static void ZipAll(const std::string& srcFolder, const std::string& targetFolder, const std::string& zipFileName);

    // Whether an archive entry name stays inside the target folder when written: not absolute,
    // no ".." segment (with either separator), no drive letter, not empty.
    static bool IsSafeEntryName(const std::string& name);

    static inline std::int64_t blockCellSize = 31457280;
    static inline std::int64_t alreadyUseSize = 0;
    static inline int curZipBlock = 0;
    static inline int needZipBlock = 1;
    static inline int zipLevel = 3;
    static inline struct zip* outStream = nullptr;
    static inline ZipFileList zipList;
    static inline std::int64_t decompressCurrentSize = 0;
    static inline std::int64_t decompressAllSize = 0;
    static inline int maxThread = 2;
    static inline std::mutex unzipLocker;
    static inline std::mutex fileCreateLocker;

    // Archives being read or unpacked whose report has not reached the main thread yet.
    static std::size_t WorkInFlight();

    // Resets the unpacking counters (one run per process in the game; tests run several).
    static void ResetUnzipState();

private:
    static void UpdateOutStream(const std::string& zipPath, const std::string& zipFileName);
    static void CloseOutStream();
};
