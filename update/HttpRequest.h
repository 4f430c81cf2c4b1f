#pragma once
// A small HTTP client for web services outside the game server: form posts answered with
// text (blocking or asynchronous), the MD5 of an image, and the upload of an image through a
// signed multipart form. Asynchronous results reach the main thread through
// MainThreadActionQueue.
#include "core/Callback.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Texture2D;
}

class HttpRequest {
public:
    // The error record handed to callers as JSON: {"respCode":-1,"msg":...}.
    struct HttpException {
        int respCode = -1;
        std::string msg;
        std::string ToJson() const;
    };

    static inline std::string queryString = "?";
    static inline const std::string boundary = "484747489484";

    // Blocks the calling thread for up to the time-out; `callback` gets the answer's text or
    // the error record.
    static void Post(const std::string& postUrl, const std::string& paramData, Callback<std::string> callback);
    // The same request; `callback` runs later on the main thread.
    static void PostAsync(const std::string& postUrl, const std::string& paramData, Callback<std::string> callback);

    // Lowercase hexadecimal MD5 of the texture encoded as PNG; empty when it cannot be encoded.
    static std::string GetTextureMD5(const engine::Texture2D* texture);
    static bool VerifyMd5Hash(const engine::Texture2D* texture, const std::string& hash);
    static bool VerifyMd5Hash(const std::string& md5, const std::string& hash);

    // Uploads the texture as PNG; `postCallBack(callBackParam)` runs on the main thread once
    // the server has answered. Failures are only logged.
    static void HttpUploadFile(const std::string& url, const std::string& dir, const std::string& pictureName,
                               const std::string& callBackParam, const std::string& accessKeyId,
                               const std::string& policy, const std::string& signature,
                               const std::string& callBackServer, std::function<void(const std::string&)> postCallBack,
                               const engine::Texture2D* texture);
    // The multipart body of an upload, for PNG bytes `png`.
    static std::vector<std::uint8_t> BuildUploadBody(const std::string& dir, const std::string& pictureName,
                                                     const std::string& accessKeyId, const std::string& policy,
                                                     const std::string& signature, const std::string& callBackServer,
                                                     const std::string& png);
    // Sends a prepared multipart body.
    static void PostPicture(const std::string& uri, std::vector<std::uint8_t> postData,
                            std::function<void(const std::string&)> postCallBack, const std::string& callBackParam);

    // The name of a transfer failure as the scripts' logs know it ("ConnectFailure", "Timeout").
    static const char* StatusName(int curlCode, long httpCode);

    static inline long timeoutMs = 5000;
    static inline long readWriteTimeoutMs = 5000;
    static inline long uploadReadWriteTimeoutMs = 10000;
};
