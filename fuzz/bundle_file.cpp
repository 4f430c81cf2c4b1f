// Fuzzes the bundle file reader: any bytes open as a bundle or are refused with a reason; an
// opened bundle names only entries that stay inside the archive, and every entry it names
// reads back or fails cleanly. The first byte picks the input: the whole file as given, or
// (since mutated bytes rarely survive the archive's checks) a well-formed archive whose
// header entry "bundle.json" is the rest of the input, beside a few ordinary entries.
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/assets/BundleFile.h"
#include "engine/log/Debug.h"

namespace {

bool AddEntry(zip_t* za, const char* name, const std::string& bytes) {
    zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    if (!src) return false;
    if (zip_file_add(za, name, src, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(src);
        return false;
    }
    return true;
}

// An archive in memory holding `header` as "bundle.json" and three small entries.
std::string ArchiveWithHeader(const std::string& header) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!out) std::abort();
    zip_source_keep(out);
    zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, nullptr);
    if (!za) std::abort();
    static const std::string text = "a:1\n", json = R"({"name": "Box"})", meta = R"({"sprites": []})";
    bool ok = AddEntry(za, engine::kBundleHeaderEntry, header) && AddEntry(za, "Assets/Data/a.txt", text) &&
              AddEntry(za, "Assets/Prefabs/Box.prefab", json) && AddEntry(za, "Assets/UI/icon.png.sprites.json", meta);
    if (!ok || zip_close(za) != 0) std::abort();
    std::string bytes;
    zip_stat_t st;
    if (zip_source_stat(out, &st) == 0 && zip_source_open(out) == 0) {
        bytes.resize(static_cast<std::size_t>(st.size));
        if (zip_source_read(out, bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size())) std::abort();
        zip_source_close(out);
    }
    zip_source_free(out);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string bytes = (data[0] & 1) ? ArchiveWithHeader(input) : std::move(input);
    std::string error;
    auto bundle = engine::BundleFile::Open(bytes, "fuzz.bundle", &error);
    if (!bundle) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const auto& asset : bundle->header().assets) {
        if (!engine::IsSafeEntryName(asset.entry)) std::abort();
        if (!asset.meta.empty() && !engine::IsSafeEntryName(asset.meta)) std::abort();
        std::string why;
        if (!bundle->ReadEntry(asset.entry, &why) && why.empty()) std::abort();
        if (!asset.meta.empty() && !bundle->ReadEntry(asset.meta, &why) && why.empty()) std::abort();
    }
    std::string why;
    if (!bundle->ReadEntry(engine::kBundleHeaderEntry, &why)) std::abort();  // it was read to open the bundle
    return 0;
}
