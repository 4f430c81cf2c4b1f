/*
 * Unpacks the packaged assets into persistent storage when the installed copy differs from the
 * package. The package's file list is fetched first, and its md5 is compared with that of the list
 * saved by the last unpacking. A match finishes at once; otherwise the old tree is deleted, the
 * files are unzipped behind a progress view and the new list is saved.
 */
#include "update/AssetsUtil.h"

#include "core/LuaConst.h"
#include "engine/log/Debug.h"
#include "update/DecompressedUI.h"
#include "update/UpdatePaths.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using engine::Debug;

std::string AssetsUtil::InstalledListPath() { return UpdatePaths::GetPersistentPath(LuaConst::osDir + "/zip.json"); }

// Tests only that version.json exists, not which package it came from; the md5 comparison is left
// to Decompress. With the error code overload, a file system error reads as false instead of
// throwing.
bool AssetsUtil::IsAssetsDecompressed() {
    if (UpdatePaths::IsEditor()) return true;
    std::error_code ec;
    return fs::exists(UpdatePaths::GetPersistentPath(LuaConst::osDir + "/version.json"), ec);
}

void AssetsUtil::Decompress(Callback<> finishCall) {
    Zip::GetZipFileInfo(UpdatePaths::ConvertToStreamingURL("zip.json"),
                        Callback<Zip::ZipFileListPtr>([finishCall](Zip::ZipFileListPtr list) {
                            if (!list) return;
                            // Must be set before _TryDecompress, which takes the list from here
                            // and not as a parameter.
                            _zipFileInfo = list;
                            std::ifstream in(InstalledListPath(), std::ios::binary);
                            if (in) {
                                std::ostringstream text;
                                text << in.rdbuf();
                                auto installed = ZipFileList::FromJson(text.str());
                                // A missing or unparsable saved list counts as a mismatch and
                                // leads to a fresh unpacking.
                                if (installed && installed->md5 == list->md5) {
                                    finishCall.Invoke();
                                    return;
                                }
                            }
                            std::string versionRoot = UpdatePaths::GetPersistentPath(LuaConst::osDir);
                            std::error_code ec;
                            if (fs::exists(versionRoot, ec)) {
                                // Removing the whole tree keeps files that the new package no
                                // longer has from lingering. A failed delete is logged, and
                                // unpacking goes ahead over what remains.
                                fs::remove_all(versionRoot, ec);
                                if (ec) Debug::LogError("Cannot delete " + versionRoot + ": " + ec.message());
                            }
                            _TryDecompress(finishCall);
                        }));
}

void AssetsUtil::_TryDecompress(Callback<> finishCall) {
    DecompressedUI* view = DecompressedUI::GetInstance();
    if (!view->isOpen) view->Open();
    // The completion callback captures this local, so it saves the list this run unpacked even if
    // _zipFileInfo has been replaced meanwhile.
    auto list = _zipFileInfo;
    Zip::UnZipFiles(list, Callback<float>([](float progress) { DecompressedUI::GetInstance()->UpdateProgress(progress); }),
                    Callback<std::string>([finishCall, list](const std::string& message) {
                        Debug::Log("<color=#00ff00>[Unzip]</color>" + message);
                        DecompressedUI::GetInstance()->Close();
                        finishCall.Invoke();
                        if (!list) return;
                        std::string path = InstalledListPath();
                        std::error_code ec;
                        fs::create_directories(fs::path(path).parent_path(), ec);
                        std::ofstream out(path, std::ios::binary | std::ios::trunc);
                        out << list->ToJson();
                        // Also catches a failed open, because writing to an unopened stream leaves
                        // it in a failed state.
                        if (!out) Debug::LogError("Write file failed:" + path);
                    }));
}
