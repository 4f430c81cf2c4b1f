#include "update/Zip.h"

#include "core/LuaClient.h"
#include "core/LuaConst.h"
#include "core/MainThreadActionQueue.h"
#include "engine/jobs/Jobs.h"
#include "engine/log/Debug.h"
#include "engine/platform/Hash.h"
#include "engine/platform/SafePath.h"
#include "engine/web/WebRequest.h"
#include "script/LuaState.h"
#include "update/UpdatePaths.h"

#include <nlohmann/json.hpp>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::Debug;

// ---------------------------------------------------------------- the archive list

std::string ZipFileList::ToJson() const {
    nlohmann::ordered_json j;
    j["zipFiles"] = zipFiles;
    j["allSize"] = allSize;
    j["md5"] = md5;
    return j.dump();
}

std::optional<ZipFileList> ZipFileList::FromJson(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    ZipFileList list;
    try {
        if (auto it = j.find("zipFiles"); it != j.end() && !it->is_null()) {
            for (const auto& name : it->get_ref<const nlohmann::json::array_t&>())
                list.zipFiles.push_back(name.get<std::string>());
        }
        if (auto it = j.find("allSize"); it != j.end() && !it->is_null()) {
            // A byte count: a fraction or a number beyond 64 bits is no list of ours (and
            // converting it would be undefined).
            if (it->is_number_integer() && !it->is_number_unsigned())
                list.allSize = it->get<std::int64_t>();
            else if (it->is_number_unsigned() && it->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
                list.allSize = static_cast<std::int64_t>(it->get<std::uint64_t>());
            else
                return std::nullopt;
        }
        if (auto it = j.find("md5"); it != j.end() && !it->is_null()) list.md5 = it->get<std::string>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return list;
}

// ---------------------------------------------------------------- reading the list

namespace {

// Runs `then` on the main thread once `request` is done, checking once per frame pass.
void WhenDone(std::shared_ptr<engine::WebRequest> request, std::function<void()> then) {
    if (request->isDone()) {
        then();
        return;
    }
    MainThreadActionQueue::Add([request = std::move(request), then = std::move(then)]() mutable {
        WhenDone(std::move(request), std::move(then));
    });
}

} // namespace

namespace {
// The highest unpacking progress shown so far; read and written on the main thread only.
float g_shownProgress = 0.0f;

// Lists being read and archives being read or unpacked: simulated frames give them real time.
engine::Jobs::Account& ZipWork() {
    static engine::Jobs::Account& account = engine::Jobs::GetAccount("Zip", engine::Jobs::Patience::Yield());
    return account;
}

// `report`, with the work counted from now until the report runs on the main thread.
template <class T>
Callback<T> CountedUntilReported(Callback<T> report) {
    auto busy = std::make_shared<engine::Jobs::Busy>(ZipWork());
    return Callback<T>([busy, report](T value) {
        busy->End();
        report.Invoke(std::move(value));
    });
}
} // namespace

std::size_t Zip::WorkInFlight() { return ZipWork().InFlight(); }

void Zip::GetZipFileInfo(const std::string& zipJsonFile, Callback<ZipFileListPtr> reportList) {
    Callback<ZipFileListPtr> call = CountedUntilReported(std::move(reportList));
    auto request = engine::WebRequest::Get(zipJsonFile);
    if (!request) {
        Debug::LogError(zipJsonFile + " not exists");
        call.Invoke(nullptr);
        return;
    }
    request->SendWebRequest();
    WhenDone(request, [request, zipJsonFile, call] {
        if (request->isNetworkError() || request->isHttpError()) {
            Debug::LogError("Read " + zipJsonFile + " failed: " + request->error());
            call.Invoke(nullptr);
            return;
        }
        auto list = ZipFileList::FromJson(request->text());
        if (!list) {
            // An unreadable list is as fatal as a missing one: start-up cannot know what to unpack.
            Debug::LogError("Read " + zipJsonFile + " failed: not a valid archive list");
            call.Invoke(nullptr);
            return;
        }
        call.Invoke(std::make_shared<ZipFileList>(std::move(*list)));
    });
}

// ---------------------------------------------------------------- unpacking

void Zip::ResetUnzipState() {
    std::lock_guard lock(unzipLocker);
    decompressCurrentSize = 0;
    decompressAllSize = 0;
    g_shownProgress = 0.0f;
}

void Zip::UnZipFiles(ZipFileListPtr zipListInfo, Callback<float> updateCall, Callback<std::string> allFinishCall) {
    struct Run {
        ZipFileListPtr list;
        Callback<float> updateCall;
        Callback<std::string> allFinishCall;
        std::string path;
        std::size_t finishCount = 0;
        std::size_t processedCount = 0;
        Callback<std::string> onFinishOne;
    };
    if (!zipListInfo) zipListInfo = std::make_shared<ZipFileList>();
    auto run = std::make_shared<Run>();
    run->list = zipListInfo;
    run->updateCall = std::move(updateCall);
    run->allFinishCall = std::move(allFinishCall);
    run->path = UpdatePaths::PersistentDataPath() + "/" + LuaConst::osDir + "/";
    {
        std::lock_guard lock(unzipLocker);
        decompressAllSize = zipListInfo->allSize;
    }
    const std::size_t count = zipListInfo->zipFiles.size();
    if (count == 0) {
        // Nothing to unpack would mean no report ever comes; finish at once instead.
        run->allFinishCall.Invoke("Unzip Finish");
        return;
    }
    // The per-archive report keeps the run alive; the run drops it once everything reported.
    run->onFinishOne = Callback<std::string>([run](const std::string& message) {
        // A failed archive still counts as finished, but must not read as a success.
        if (message == "Unzip succeed!")
            Debug::Log("<color=#00ff00>[Unzip]</color>" + message);
        else
            Debug::LogError("<color=#00ff00>[Unzip]</color>" + message);
        if (run->processedCount < run->list->zipFiles.size()) {
            std::size_t index = run->processedCount++;
            UnzipStreamingAsset(run->list->zipFiles[index], run->path, run->updateCall, run->onFinishOne);
        }
        if (++run->finishCount == run->list->zipFiles.size()) {
            Callback<std::string> finish = std::move(run->allFinishCall);
            run->onFinishOne.Clear();  // breaks the cycle run -> onFinishOne -> run
            run->updateCall.Clear();
            // The archives were held in memory whole; give that memory back before going on.
            if (script::LuaState* state = LuaClient::GetMainState()) state->FullGC();
            ::malloc_trim(0);
            finish.Invoke("Unzip Finish");
        }
    });
    const std::size_t first = std::min<std::size_t>(static_cast<std::size_t>(std::max(maxThread, 1)), count);
    for (std::size_t i = 0; i < first; ++i) {
        run->processedCount++;
        UnzipStreamingAsset(zipListInfo->zipFiles[i], run->path, run->updateCall, run->onFinishOne);
    }
}

void Zip::UnzipStreamingAsset(const std::string& zipFileName, const std::string& targetPath,
                              Callback<float> updateCall, Callback<std::string> reportEnd) {
    Callback<std::string> endCall = CountedUntilReported(std::move(reportEnd));
    std::string url = UpdatePaths::ConvertToStreamingURL(zipFileName);
    Debug::Log("zipPath:" + url);
    auto request = engine::WebRequest::Get(url);
    if (!request) {
        endCall.Invoke("zip : " + url + " not found !");
        return;
    }
    request->SendWebRequest();
    WhenDone(request, [request, url, targetPath, updateCall, endCall] {
        Debug::Log("UnzipStreamingAsset-zipLength:" + std::to_string(request->downloadedBytes()));
        if (request->isHttpError() || request->data().empty()) {
            endCall.Invoke("zip : " + url + " not found !");
            return;
        }
        auto bytes = std::make_shared<const std::vector<std::uint8_t>>(request->TakeData());
        Debug::Log("UnzipStreamingAsset_alreadyAlloczipPath:" + url);
        // A thread of its own per archive (UnZipFiles keeps at most maxThread of them going),
        // counted in "Zip" by the end report.
        engine::Jobs::Spawn("unzip", [bytes, targetPath, updateCall, endCall]() mutable {
            UnZip(std::move(bytes), targetPath, std::move(updateCall), std::move(endCall));
        });
    });
}

bool Zip::IsSafeEntryName(const std::string& name) { return engine::IsSafeRelativePath(name); }

namespace {

bool IsSymlinkEntry(zip_t* za, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return false;
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// True when some folder between `root` and `path` already exists as a symbolic link: writing
// through it could land outside the target folder.
bool CrossesSymlink(const std::string& root, const std::string& relative) {
    std::string walk = root;
    std::size_t start = 0;
    while (true) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) break;
        walk += relative.substr(start, end - start) + "/";
        std::error_code ec;
        if (fs::is_symlink(fs::path(walk.substr(0, walk.size() - 1)), ec)) return true;
        start = end + 1;
    }
    std::error_code ec;
    return fs::is_symlink(fs::path(root + relative), ec);
}

} // namespace

namespace {

// The archive held in memory, opened for reading; null (with `errors` told why) when it is not one.
zip_t* OpenArchive(const Zip::Bytes& data, std::vector<std::string>& errors) {
    zip_error_t error;
    zip_error_init(&error);
    zip_t* za = nullptr;
    if (data && !data->empty()) {
        zip_source_t* src = zip_source_buffer_create(data->data(), data->size(), 0, &error);
        if (src) {
            za = zip_open_from_source(src, ZIP_CHECKCONS, &error);
            if (!za) zip_source_free(src);
        }
    } else {
        zip_error_set(&error, ZIP_ER_NOZIP, 0);
    }
    if (!za) errors.push_back(zip_error_strerror(&error));
    zip_error_fini(&error);
    return za;
}

// Whether the entry may be written under `targetFold`; makes its folders. Refusals are logged
// and added to `errors`. `file` is the entry's file name (empty for a folder entry).
bool PrepareEntry(zip_t* za, zip_uint64_t index, const std::string& targetFold, const std::string& name,
                  std::string& file, std::vector<std::string>& errors) {
    if (!Zip::IsSafeEntryName(name)) {
        Debug::LogError("Unzip refused entry outside the target folder: " + name);
        errors.push_back("refused entry " + name);
        return false;
    }
    if (IsSymlinkEntry(za, index)) {
        Debug::LogError("Unzip refused symbolic link entry: " + name);
        errors.push_back("refused entry " + name);
        return false;
    }
    std::size_t slash = name.rfind('/');
    std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    file = slash == std::string::npos ? name : name.substr(slash + 1);
    if (CrossesSymlink(targetFold, dir.empty() ? "" : dir)) {
        Debug::LogError("Unzip refused entry through a symbolic link: " + name);
        errors.push_back("refused entry " + name);
        return false;
    }
    if (!dir.empty()) {
        std::error_code ec;
        fs::create_directories(targetFold + dir, ec);
        if (ec) {
            errors.push_back("cannot create " + targetFold + dir + ": " + ec.message());
            return false;
        }
    }
    return true;
}

// Writes the entry's bytes to `target`, a fresh file. False (with the reason in `errors`, and
// no file left behind) when it cannot.
bool WriteEntry(zip_t* za, zip_uint64_t index, const std::string& name, const std::string& target,
                std::vector<char>& buffer, std::vector<std::string>& errors) {
    zip_file_t* zf = zip_fopen_index(za, index, 0);
    if (!zf) {
        errors.push_back(name + ": " + zip_strerror(za));
        return false;
    }
    // A fresh file rather than a truncated one: never writes through a hard link that an
    // earlier file left there, and truncating is slow on some file systems.
    if (::unlink(target.c_str()) != 0 && errno != ENOENT) {
        errors.push_back("cannot replace " + target + ": " + std::strerror(errno));
        zip_fclose(zf);
        return false;
    }
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        errors.push_back("cannot write " + target + ": " + std::strerror(errno));
        zip_fclose(zf);
        return false;
    }
    bool ok = true;
    zip_int64_t n;
    while ((n = zip_fread(zf, buffer.data(), buffer.size())) > 0) {
        const char* p = buffer.data();
        zip_int64_t left = n;
        while (left > 0) {
            ssize_t w = ::write(fd, p, static_cast<std::size_t>(left));
            if (w < 0) {
                if (errno == EINTR) continue;
                errors.push_back("cannot write " + target + ": " + std::strerror(errno));
                ok = false;
                break;
            }
            p += w;
            left -= w;
        }
        if (!ok) break;
    }
    if (ok && n < 0) {
        errors.push_back(name + ": " + zip_file_strerror(zf));
        ok = false;
    }
    zip_fclose(zf);
    ::close(fd);
    if (!ok) {
        // A damaged entry must not be left behind looking like a good file.
        std::error_code ec;
        fs::remove(target, ec);
    }
    return ok;
}

// Adds `bytes` to the run's unpacked sum and shows the progress on the main thread.
void ReportProgress(std::int64_t bytes, const Callback<float>& updateCallback) {
    float progress = 0.0f;
    {
        std::lock_guard lock(Zip::unzipLocker);
        Zip::decompressCurrentSize += bytes;
        progress = Zip::decompressAllSize > 0
                       ? static_cast<float>(Zip::decompressCurrentSize) / static_cast<float>(Zip::decompressAllSize)
                       : 1.0f;
    }
    // Queued outside the sum's lock (the queue is not ours to nest), so two workers can queue
    // their values out of order; the main thread shows the highest value so far, so the bar
    // never moves back and ends at the last sum.
    if (updateCallback)
        MainThreadActionQueue::Add([updateCallback, progress] {
            g_shownProgress = std::max(g_shownProgress, progress);
            updateCallback.Invoke(g_shownProgress);
        });
}

// The result text: success, or the first error followed by the others.
std::string ResultText(const std::vector<std::string>& errors) {
    if (errors.empty()) return "Unzip succeed!";
    std::string result = "Unzip exception :" + errors.front();
    for (std::size_t i = 1; i < errors.size(); ++i) result += "; " + errors[i];
    return result;
}

} // namespace

std::string Zip::UnZip(Bytes data, const std::string& targetFold, Callback<float> updateCallback,
                       Callback<std::string> endCallback) {
    std::vector<std::string> errors;
    {
        std::lock_guard lock(fileCreateLocker);
        std::error_code ec;
        fs::create_directories(targetFold, ec);
    }
    if (zip_t* za = OpenArchive(data, errors)) {
        std::vector<char> buffer(20480);
        const zip_int64_t entries = zip_get_num_entries(za, 0);
        for (zip_int64_t i = 0; i < entries; ++i) {
            const auto index = static_cast<zip_uint64_t>(i);
            const char* rawName = zip_get_name(za, index, ZIP_FL_ENC_RAW);
            if (!rawName) continue;
            const std::string name = rawName;
            std::string file;
            if (!PrepareEntry(za, index, targetFold, name, file, errors) || file.empty()) continue;
            zip_stat_t st;
            zip_stat_init(&st);
            zip_stat_index(za, index, 0, &st);
            if (!WriteEntry(za, index, name, targetFold + name, buffer, errors)) continue;
            ReportProgress(static_cast<std::int64_t>(st.size), updateCallback);
        }
        zip_discard(za);  // read-only: nothing to write back
    }
    const std::string result = ResultText(errors);
    // The callbacks leave this thread inside the last action, so that whatever they hold
    // (script functions among them) is released on the main thread.
    MainThreadActionQueue::Add([result, updateCallback = std::move(updateCallback),
                                endCallback = std::move(endCallback)]() mutable {
        updateCallback.Clear();
        if (endCallback) endCallback.Invoke(result);
    });
    return result;
}

// ---------------------------------------------------------------- packing

namespace {

std::string WithSeparator(std::string folder) {
    for (char& c : folder)
        if (c == '\\') c = '/';
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return folder;
}

std::string LocalNowText() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return text;
}

} // namespace

void Zip::CloseOutStream() {
    if (!outStream) return;
    if (zip_close(outStream) != 0) {
        Debug::LogError(std::string("Write archive failed: ") + zip_strerror(outStream));
        zip_discard(outStream);
    }
    outStream = nullptr;
}

void Zip::UpdateOutStream(const std::string& zipPath, const std::string& zipFileName) {
    if (curZipBlock == needZipBlock && outStream) return;
    if (curZipBlock == needZipBlock) needZipBlock = curZipBlock + 1;  // ZipAll with nothing open
    curZipBlock = needZipBlock;
    std::string name = zipFileName + std::to_string(curZipBlock) + ".zip";
    zipList.zipFiles.push_back(name);
    CloseOutStream();
    std::string path = WithSeparator(zipPath) + name;
    int err = 0;
    outStream = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!outStream) {
        zip_error_t error;
        zip_error_init_with_code(&error, err);
        Debug::LogError("Cannot create archive " + path + ": " + zip_error_strerror(&error));
        zip_error_fini(&error);
    }
}

void Zip::Compress(const std::string& sourceIn, const std::string& zipPath, const std::string& zipFileName) {
    zipList.allSize = 0;
    std::string source = sourceIn;
    for (char& c : source)
        if (c == '\\') c = '/';
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec)) files.push_back(it->path().generic_string());
    }
    if (ec) Debug::LogError("Cannot list " + source + ": " + ec.message());
    std::sort(files.begin(), files.end());
    for (std::string path : files) {
        for (char& c : path)
            if (c == '\\') c = '/';
        UpdateOutStream(zipPath, zipFileName);
        if (path.find(source) == std::string::npos) {
            Debug::LogWarning("Invalid Path:" + path);
            continue;
        }
        std::string name = path.substr(source.size());
        // A source given without its trailing separator would make every name absolute.
        while (!name.empty() && name.front() == '/') name.erase(name.begin());
        std::error_code sizeError;
        auto length = static_cast<std::int64_t>(fs::file_size(path, sizeError));
        if (sizeError) {
            Debug::LogError("Cannot read " + path + ": " + sizeError.message());
            continue;
        }
        if (outStream) {
            zip_source_t* src = zip_source_file(outStream, path.c_str(), 0, -1);
            zip_int64_t index = src ? zip_file_add(outStream, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
            if (index < 0) {
                if (src) zip_source_free(src);
                Debug::LogError("Cannot add " + path + ": " + zip_strerror(outStream));
                continue;
            }
            zip_set_file_compression(outStream, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                     static_cast<zip_uint32_t>(zipLevel));
            zip_file_set_mtime(outStream, static_cast<zip_uint64_t>(index), std::time(nullptr), 0);
        }
        alreadyUseSize += length;
        zipList.allSize += length;
        if (alreadyUseSize >= blockCellSize) {
            needZipBlock = curZipBlock + 1;
            alreadyUseSize = 0;
        }
    }
    std::string now = LocalNowText();
    Debug::Log(now);
    zipList.md5 = engine::Md5Hex(now);
}

void Zip::ZipAll(const std::string& srcFolder, const std::string& targetFolder, const std::string& zipFileName) {
    std::error_code ec;
    fs::create_directories(targetFolder, ec);
    for (const auto& entry : fs::directory_iterator(targetFolder, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".zip") fs::remove(entry.path(), ec);
    }
    Debug::Log("ZipStreamingAsset " + srcFolder + "    " + targetFolder);
    Compress(srcFolder, targetFolder, zipFileName);
    CloseOutStream();
    std::string listPath = WithSeparator(targetFolder) + "zip.json";
    std::ofstream out(listPath, std::ios::binary | std::ios::trunc);
    out << zipList.ToJson();
    if (!out) Debug::LogError("Write file failed:" + listPath);
    zipList.zipFiles.clear();
}

void Zip::ZipAssets(const std::string& srcFolder, const std::string& targetFolder, const std::string& zipFileName) {
    curZipBlock = 0;
    needZipBlock = 1;
    // A fresh run starts its first archive empty too: otherwise a second packing run in one
    // process would carry over the bytes the last archive of the first run held, and close its
    // own first archive too early (nearly empty). ZipAll alone keeps all three counters.
    alreadyUseSize = 0;
    ZipAll(srcFolder, targetFolder, zipFileName);
}
