/*
 * Reads and writes bundles: zip archives with a JSON header entry that lists the assets and the
 * entries holding them. Opening validates the header and the presence of the entries it names
 * before handing out the object; contents are read later, one entry at a time under a lock, with
 * size and checksum verified. The writer gathers entries in memory, then writes them in sorted
 * order with fixed time stamps to a temporary file, which replaces the target only if the bytes
 * differ.
 */
#include "engine/assets/BundleFile.h"

#include "engine/platform/SafePath.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// A forged size field must not make us allocate without bound.
constexpr zip_uint64_t kMaxEntrySize = 512ull * 1024 * 1024;

// Returns a copy, because libzip keeps the text in the error object; callers must take it before
// zip_error_fini.
std::string ZipErrorText(zip_error_t* error) {
    const char* text = zip_error_strerror(error);
    return text ? text : "unknown zip error";
}

} // namespace

bool IsSafeEntryName(const std::string& name) {
    if (!IsSafeRelativePath(name)) return false;
    // Stricter than a file name: an entry name is also a lookup key, so it has one spelling
    // only, with '/' between plain segments (no '\\', no empty or "." segment, no trailing '/').
    if (name.find('\\') != std::string::npos) return false;
    std::size_t start = 0;
    // The <= lets a trailing '/' show up as an empty last segment: for "a/" the second round
    // starts at 2, the size, and finds an empty part. An empty name fails the same way.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string_view part(name.data() + start, end - start);
        if (part.empty() || part == ".") return false;
        start = end + 1;
    }
    return true;
}

BundleFile::~BundleFile() {
    // Discarding closes the archive without writing. It runs before bytes_ is destroyed, which the
    // archive still reads from.
    if (zip_) zip_discard(zip_);
}

std::unique_ptr<BundleFile> BundleFile::OpenFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "file not found or unreadable";
        return nullptr;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        if (error) *error = "read error";
        return nullptr;
    }
    return Open(std::move(buffer).str(), path, error);
}

std::unique_ptr<BundleFile> BundleFile::Open(std::string bytes, const std::string& label, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<BundleFile> {
        if (error) *error = why;
        return nullptr;
    };
    std::unique_ptr<BundleFile> file(new BundleFile());
    // The zip source refers to this buffer without copying it, so the bytes must be in their final
    // place first and stay unchanged while the archive is open.
    file->bytes_ = std::move(bytes);
    file->label_ = label;
    if (file->bytes_.empty()) return fail("empty file");

    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* source = zip_source_buffer_create(file->bytes_.data(), file->bytes_.size(), 0, &zerr);
    if (!source) {
        std::string why = ZipErrorText(&zerr);
        zip_error_fini(&zerr);
        return fail(why);
    }
    {
        // Opening converts entry times with mktime, whose time-zone state glibc guards with a
        // lock that ThreadSanitizer cannot see: open one archive at a time (reads stay parallel).
        static std::mutex openMutex;
        std::lock_guard lock(openMutex);
        // On success the archive takes over the source; on failure it still belongs to us, which
        // is why the error branch below frees it.
        file->zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    }
    if (!file->zip_) {
        std::string why = "not a bundle file (" + ZipErrorText(&zerr) + ")";
        zip_error_fini(&zerr);
        zip_source_free(source);
        return fail(why);
    }
    zip_error_fini(&zerr);

    std::string why;
    // From here on each failure return destroys the half-built object, and its destructor closes
    // the archive.
    auto headerBytes = file->ReadEntry(kBundleHeaderEntry, &why);
    if (!headerBytes) return fail("not a bundle file (no readable " + std::string(kBundleHeaderEntry) + ": " + why + ")");

    // With exceptions turned off, a syntax error comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(*headerBytes, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("malformed bundle header");
    if (!j.contains("format") || j["format"] != kBundleFormatName) return fail("not a bundle file (unknown format)");
    if (!j.contains("version") || !j["version"].is_number_integer()) return fail("malformed bundle header (version)");
    // Only this exact version is accepted, older ones included in the refusal.
    if (j["version"].get<int>() != kBundleFormatVersion)
        return fail("unsupported bundle version " + std::to_string(j["version"].get<int>()));
    if (!j.contains("name") || !j["name"].is_string()) return fail("malformed bundle header (name)");

    BundleHeader& header = file->header_;
    header.name = j["name"].get<std::string>();
    // Content bundles are lower-case (the content tool insists); the manifest bundle is "AssetBundle".
    if (header.name.empty()) return fail("bundle without a name");

    // Dependencies may be absent and then stay empty; the asset list below must be there, though
    // it may be empty.
    if (j.contains("dependencies")) {
        if (!j["dependencies"].is_array()) return fail("malformed bundle header (dependencies)");
        for (const auto& d : j["dependencies"]) {
            if (!d.is_string()) return fail("malformed bundle header (dependencies)");
            header.dependencies.push_back(d.get<std::string>());
        }
    }
    if (!j.contains("assets") || !j["assets"].is_array()) return fail("malformed bundle header (assets)");
    std::set<std::string> names;
    for (const auto& a : j["assets"]) {
        if (!a.is_object()) return fail("malformed bundle header (assets)");
        // Tells three cases apart: an absent key gives an empty string, a value of another type
        // gives nullopt, and a string gives its text. That lets the writer leave out an empty
        // "meta" while a wrong type is still refused.
        auto str = [&](const char* key) -> std::optional<std::string> {
            if (!a.contains(key)) return std::string();
            if (!a[key].is_string()) return std::nullopt;
            return a[key].get<std::string>();
        };
        auto name = str("name"), path = str("path"), type = str("type"), entry = str("entry"), meta = str("meta");
        if (!name || !path || !type || !entry || !meta || name->empty() || type->empty())
            return fail("malformed asset record in bundle header");
        // The name is the lookup key, so a second asset under it would be ambiguous.
        if (!names.insert(*name).second) return fail("asset listed twice: " + *name);
        // Pointers let the loop tell the two fields apart: an empty meta means there is none,
        // while an empty entry falls through and fails the name check.
        for (const std::string* e : {&*entry, &*meta}) {
            if (e->empty() && e == &*meta) continue;
            if (!IsSafeEntryName(*e)) return fail("unsafe entry name: " + *e);
            if (zip_name_locate(file->zip_, e->c_str(), 0) < 0) return fail("missing entry: " + *e);
        }
        header.assets.push_back({*name, *path, *type, *entry, *meta});
    }
    return file;
}

std::optional<std::string> BundleFile::ReadEntry(const std::string& entry, std::string* error) const {
    // A libzip archive must not be used from several threads at once, so reads of the same bundle
    // take turns for their whole length.
    std::lock_guard lock(mutex_);
    if (!IsSafeEntryName(entry)) {
        if (error) *error = "unsafe entry name";
        return std::nullopt;
    }
    zip_int64_t index = zip_name_locate(zip_, entry.c_str(), 0);
    if (index < 0) {
        if (error) *error = "missing entry " + entry;
        return std::nullopt;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // The declared size is bounded before it is used to allocate the output; exactly 512 MiB still
    // passes.
    if (zip_stat_index(zip_, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxEntrySize) {
        if (error) *error = "bad entry " + entry;
        return std::nullopt;
    }
    zip_file_t* f = zip_fopen_index(zip_, index, 0);
    if (!f) {
        if (error) *error = "cannot open entry " + entry + " (" + zip_strerror(zip_) + ")";
        return std::nullopt;
    }
    std::string out(static_cast<std::size_t>(st.size), '\0');
    zip_uint64_t got = 0;
    bool ok = true;
    // zip_fread may return less than asked for, so it is called until the declared size is
    // reached. A 0 means the data ended early, which the size test below catches.
    while (got < st.size) {
        zip_int64_t n = zip_fread(f, out.data() + got, st.size - got);
        if (n < 0) { ok = false; break; }
        if (n == 0) break;
        got += static_cast<zip_uint64_t>(n);
    }
    // One more read reaches the end of the entry, where libzip checks the CRC.
    char extra;
    // Only 0 is a good end: 1 means the entry holds more than it declared, and a negative result
    // is an error such as a CRC mismatch.
    if (ok && got == st.size && zip_fread(f, &extra, 1) != 0) ok = false;
    // Copied before zip_fclose, which frees the handle the text belongs to.
    std::string why = ok ? "" : zip_file_strerror(f);
    zip_fclose(f);
    if (!ok || got != st.size) {
        if (error) *error = "damaged entry " + entry + (why.empty() ? "" : " (" + why + ")");
        return std::nullopt;
    }
    return out;
}

BundleWriter::BundleWriter(std::string name, std::vector<std::string> dependencies) {
    header_.name = std::move(name);
    header_.dependencies = std::move(dependencies);
}

// The entry names are copied out before the record is moved into the header. metaBytes is ignored
// when the record names no meta entry.
void BundleWriter::AddAsset(BundleAssetEntry asset, std::string bytes, std::string metaBytes) {
    entries_.emplace_back(asset.entry, std::move(bytes));
    if (!asset.meta.empty()) entries_.emplace_back(asset.meta, std::move(metaBytes));
    header_.assets.push_back(std::move(asset));
}

// Packed without a record in the header, so the asset list does not show it.
void BundleWriter::AddRawEntry(std::string entry, std::string bytes) {
    entries_.emplace_back(std::move(entry), std::move(bytes));
}

std::string BundleWriter::HeaderJson() const {
    nlohmann::ordered_json j;
    j["format"] = kBundleFormatName;
    j["version"] = kBundleFormatVersion;
    j["name"] = header_.name;
    j["dependencies"] = header_.dependencies;
    auto assets = header_.assets;
    // Sorted by name, and ordered_json keeps keys as inserted, so the text does not depend on the
    // order of the AddAsset calls.
    std::sort(assets.begin(), assets.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& a : assets) {
        nlohmann::ordered_json r;
        r["name"] = a.name;
        r["path"] = a.path;
        r["type"] = a.type;
        r["entry"] = a.entry;
        if (!a.meta.empty()) r["meta"] = a.meta;
        list.push_back(std::move(r));
    }
    j["assets"] = std::move(list);
    return j.dump(1) + "\n";
}

bool BundleWriter::Write(const std::string& path, std::string* error) const {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // The copy is sorted because this method is const. It must live until zip_close, since libzip
    // reads the buffers only then.
    std::vector<std::pair<std::string, std::string>> entries = entries_;
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!IsSafeEntryName(entries[i].first)) return fail("unsafe entry name: " + entries[i].first);
        if (entries[i].first == kBundleHeaderEntry) return fail("reserved entry name: " + entries[i].first);
        // After sorting, equal names are neighbours, so comparing with the previous one finds
        // every duplicate.
        if (i > 0 && entries[i].first == entries[i - 1].first) return fail("entry added twice: " + entries[i].first);
    }
    // Placed first, after the checks that keep its name from being used by others. It has to
    // happen before any buffer is handed to libzip, as inserting moves the strings.
    entries.insert(entries.begin(), {kBundleHeaderEntry, HeaderJson()});

    std::error_code ec;
    std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    // In the target's own folder, so the final rename stays within one file system.
    std::string temp = path + ".tmp";
    std::filesystem::remove(temp, ec);
    int zerr = 0;
    zip_t* za = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!za) return fail("cannot create " + temp);
    // 1 Jan 2020 00:00, as a DOS date: fixed so that equal input gives equal bytes.
    const zip_uint16_t dosDate = static_cast<zip_uint16_t>(((2020 - 1980) << 9) | (1 << 5) | 1);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
        zip_int64_t idx = src ? zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            // libzip takes the source over only if the add succeeds; otherwise it is still ours to
            // free.
            if (src) zip_source_free(src);
            std::string why = zip_strerror(za);
            zip_discard(za);
            std::filesystem::remove(temp, ec);
            return fail("cannot add " + name + ": " + why);
        }
        zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 6);
        zip_file_set_dostime(za, static_cast<zip_uint64_t>(idx), 0, dosDate, 0);
        // Fixed Unix attributes, a regular file with mode 0644 in the upper 16 bits, keep the
        // platform's defaults out of the bytes.
        zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX, 0100644u << 16);
    }
    // The data is compressed and written here. After a failure the archive is still open and must
    // be discarded.
    if (zip_close(za) != 0) {
        std::string why = zip_strerror(za);
        zip_discard(za);
        std::filesystem::remove(temp, ec);
        return fail("cannot write " + path + ": " + why);
    }
    // Equal bytes leave the old file (and its time stamp) alone, so builds stay incremental.
    auto slurp = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream b;
        b << in.rdbuf();
        return std::move(b).str();
    };
    // Compared as whole files, which works because names, order, dates and attributes are all
    // fixed above.
    if (std::filesystem::exists(path, ec) && slurp(path) == slurp(temp)) {
        std::filesystem::remove(temp, ec);
        return true;
    }
    // Replaces an existing target with the finished file, so a failure earlier on leaves the old
    // bundle as it was.
    std::filesystem::rename(temp, path, ec);
    if (ec) return fail("cannot write " + path + ": " + ec.message());
    return true;
}

} // namespace engine
