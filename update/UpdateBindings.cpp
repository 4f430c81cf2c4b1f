/*
 * Registers the install and update classes with a Lua state, one script::Class chain per class.
 * Most entries point straight at the C++ members. Small adapters cover what cannot be bound
 * directly: UploadFile changes the callback's type, and four getters expose the event names. The
 * order matters in one place, since the ZipFileList alias is read back from the Zip table and so
 * needs both registrations before it.
 */
#include "update/UpdateBindings.h"

#include "engine/assets/Texture2D.h"
#include "script/Binding.h"
#include "update/DecompressedUI.h"
#include "update/HttpRequest.h"
#include "update/UpdateManager.h"
#include "update/Zip.h"

namespace {

// Lua callbacks reach these as chains; the upload's plain action wraps one.
void UploadFile(const std::string& url, const std::string& dir, const std::string& pictureName,
                const std::string& callBackParam, const std::string& accessKeyId, const std::string& policy,
                const std::string& signature, const std::string& callBackServer, Callback<std::string> postCallBack,
                const engine::Texture2D* texture) {
    // The lambda holds its own copy of the callback chain, because the upload finishes long after
    // this call has returned. PostPicture runs and releases it on the main thread.
    HttpRequest::HttpUploadFile(url, dir, pictureName, callBackParam, accessKeyId, policy, signature, callBackServer,
                                [postCallBack](const std::string& p) { postCallBack.Invoke(p); }, texture);
}

// StaticProperty takes a function, so each event name gets a getter that returns a reference to
// the NotiConst string. No setter is passed along.
const std::string& StartDownload() { return NotiConst::START_DOWNLOAD; }
const std::string& UpdateMessage() { return NotiConst::UPDATE_MESSAGE; }
const std::string& CompleteDownload() { return NotiConst::COMPLETE_DOWNLOAD; }
const std::string& UpdateProgress() { return NotiConst::UPDATE_PROGRESS; }

} // namespace

void BindUpdate(lua_State* L) {
    // The static fields are bound by address rather than by their value at this moment.
    script::Class<Zip>(L, "Zip")
        .StaticMethod("GetZipFileInfo", &Zip::GetZipFileInfo)
        .StaticMethod("UnZipFiles", &Zip::UnZipFiles)
        .StaticMethod("UnzipStreamingAsset", &Zip::UnzipStreamingAsset)
        .StaticMethod("Compress", &Zip::Compress)
        .StaticMethod("ZipAssets", &Zip::ZipAssets)
        .StaticMethod("ZipAll", &Zip::ZipAll)
        .StaticField("blockCellSize", &Zip::blockCellSize)
        .StaticField("alreadyUseSize", &Zip::alreadyUseSize)
        .StaticField("curZipBlock", &Zip::curZipBlock)
        .StaticField("needZipBlock", &Zip::needZipBlock)
        .StaticField("zipLevel", &Zip::zipLevel)
        .StaticField("decompressCurrentSize", &Zip::decompressCurrentSize)
        .StaticField("decompressAllSize", &Zip::decompressAllSize)
        .StaticField("maxThread", &Zip::maxThread);

    // The archive list is Zip's nested record; the global name stays as an alias of the same table.
    script::Class<ZipFileList>(L, "Zip.ZipFileList")
        .Constructor<>()
        .Field("zipFiles", &ZipFileList::zipFiles)
        .Field("allSize", &ZipFileList::allSize)
        .Field("md5", &ZipFileList::md5)
        .Method("ToJson", &ZipFileList::ToJson);
    // The stack grows to Zip and then its ZipFileList entry; lua_setglobal pops the entry and
    // lua_pop removes Zip, so the stack ends as it began. If Zip were not registered yet, indexing
    // the nil global would raise a Lua error.
    lua_getglobal(L, "Zip");
    lua_getfield(L, -1, "ZipFileList");
    lua_setglobal(L, "ZipFileList");
    lua_pop(L, 1);

    script::Class<NotiConst>(L, "NotiConst")
        .StaticProperty("START_DOWNLOAD", &StartDownload)
        .StaticProperty("UPDATE_MESSAGE", &UpdateMessage)
        .StaticProperty("COMPLETE_DOWNLOAD", &CompleteDownload)
        .StaticProperty("UPDATE_PROGRESS", &UpdateProgress);

    // A script calls Init to start the channel thread; downloads requested earlier wait in the
    // queue until then. The three callback fields are read when a notification runs on the main
    // thread, so assigning one also affects notifications already on their way.
    script::Class<UpdateManager>(L, "UpdateManager")
        .StaticMethod("GetInstance", &UpdateManager::GetInstance)
        .Method("Init", &UpdateManager::Init)
        .Method("BeginDownload", &UpdateManager::BeginDownload)
        .Method("OnFinish", &UpdateManager::OnFinish)
        .Field("onProgressCallback", &UpdateManager::onProgressCallback)
        .Field("onMessageCallback", &UpdateManager::onMessageCallback)
        .Field("onSingleCompleteCallback", &UpdateManager::onSingleCompleteCallback);

    // HttpUploadFile is bound to the adapter above instead of the member, whose last callback is a
    // std::function and not a chain.
    script::Class<HttpRequest>(L, "HttpRequest")
        .StaticField("queryString", &HttpRequest::queryString)
        .StaticMethod("Post", &HttpRequest::Post)
        .StaticMethod("PostAsync", &HttpRequest::PostAsync)
        .StaticMethod("GetTextureMD5", &HttpRequest::GetTextureMD5)
        .StaticMethod("HttpUploadFile", &UploadFile);

    script::Class<DecompressedUI>(L, "DecompressedUI")
        .StaticMethod("GetInstance", &DecompressedUI::GetInstance)
        .Method("Open", &DecompressedUI::Open)
        .Method("UpdateProgress", &DecompressedUI::UpdateProgress)
        .Method("Close", &DecompressedUI::Close)
        .Method("ShowWindow", &DecompressedUI::ShowWindow)
        .Field("isOpen", &DecompressedUI::isOpen);
}
