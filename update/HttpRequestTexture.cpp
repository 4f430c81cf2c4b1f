// The texture side of HttpRequest: PNG encoding through the engine's texture.
#include "update/HttpRequest.h"

#include "engine/assets/Texture2D.h"
#include "engine/log/Debug.h"
#include "engine/platform/Hash.h"

// A null texture and a failed encoding are both logged and give an empty string, which callers
// must treat as "no digest".
std::string HttpRequest::GetTextureMD5(const engine::Texture2D* texture) {
    std::string png = texture ? texture->EncodeToPNG() : std::string();
    if (png.empty()) {
        engine::Debug::Log(std::string("GetTextureMD5 Exception:") + (texture ? "the texture cannot be encoded as PNG"
                                                                               : "no texture"));
        return {};
    }
    // The digest covers the encoded PNG bytes, not the raw pixels, so it matches only a file with
    // exactly the same encoding.
    return engine::Md5Hex(png);
}

bool HttpRequest::VerifyMd5Hash(const engine::Texture2D* texture, const std::string& hash) {
    // A texture that cannot be encoded has no digest: it matches nothing, not even "".
    std::string md5 = GetTextureMD5(texture);
    return !md5.empty() && VerifyMd5Hash(md5, hash);
}

// Encodes the texture before returning, so the caller need not keep it alive for the transfer.
void HttpRequest::HttpUploadFile(const std::string& url, const std::string& dir, const std::string& pictureName,
                                 const std::string& callBackParam, const std::string& accessKeyId,
                                 const std::string& policy, const std::string& signature,
                                 const std::string& callBackServer, std::function<void(const std::string&)> postCallBack,
                                 const engine::Texture2D* texture) {
    std::string png = texture ? texture->EncodeToPNG() : std::string();
    // With nothing to send, the callback is dropped without being called.
    if (png.empty()) {
        engine::Debug::Log("HttpUploadFile: the texture cannot be encoded as PNG");
        return;
    }
    // BuildUploadBody copies the PNG into the body, which PostPicture then takes over for the
    // length of the transfer.
    PostPicture(url, BuildUploadBody(dir, pictureName, accessKeyId, policy, signature, callBackServer, png),
                std::move(postCallBack), callBackParam);
}
