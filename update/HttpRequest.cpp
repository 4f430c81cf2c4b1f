/*
 * Sends form posts and multipart image uploads through libcurl and turns each outcome into text, a
 * JSON error record or a log line. Post runs its transfer on the calling thread, while PostAsync
 * and PostPicture hand theirs to engine::CurlMulti and pass the result on through
 * MainThreadActionQueue. libcurl keeps raw pointers into the request objects, so FormRequest and
 * Upload own the handle together with its buffers, and the completion lambdas hold them until the
 * transfer has ended.
 */
#include "update/HttpRequest.h"

#include "core/MainThreadActionQueue.h"
#include "engine/log/Debug.h"
#include "engine/web/CurlMulti.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <memory>

using engine::Debug;

// The ordered JSON type keeps insertion order, so respCode comes before msg; the plain type would
// sort the keys. dump() throws on text that is not valid UTF-8, so msg has to be valid.
std::string HttpRequest::HttpException::ToJson() const {
    nlohmann::ordered_json j;
    j["respCode"] = respCode;
    j["msg"] = msg;
    return j.dump();
}

// The HTTP status counts only when libcurl itself succeeded: CURLE_OK with 404 gives
// "ProtocolError", CURLE_OK with 302 gives "Success". With any other curl code, httpCode is
// ignored.
const char* HttpRequest::StatusName(int curlCode, long httpCode) {
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK:
        return httpCode >= 400 ? "ProtocolError" : "Success";
    case CURLE_HTTP_RETURNED_ERROR:
        return "ProtocolError";
    case CURLE_COULDNT_RESOLVE_HOST:
        return "NameResolutionFailure";
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "ProxyNameResolutionFailure";
    case CURLE_COULDNT_CONNECT:
        return "ConnectFailure";
    case CURLE_OPERATION_TIMEDOUT:
        return "Timeout";
    case CURLE_SEND_ERROR:
        return "SendFailure";
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return "ReceiveFailure";
    case CURLE_PEER_FAILED_VERIFICATION:
        return "TrustFailure";
    case CURLE_SSL_CONNECT_ERROR:
        return "SecureChannelFailure";
    default:
        return "UnknownError";
    }
}

namespace {

// One form request: the easy handle and what it collects.
struct FormRequest {
    CURL* easy = nullptr;
    std::string uri;
    std::string body;
    // libcurl writes its detailed message here during the transfer; it stays empty when there is
    // none, which Outcome tests for.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~FormRequest() {
        if (easy) curl_easy_cleanup(easy);
    }
};

// Called once per received chunk, so the body grows piece by piece. Returning anything but the
// full byte count would make libcurl abort the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Without a write function libcurl would print the answer to standard output; this one accepts the
// bytes and drops them.
std::size_t Discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

bool StartsWithHttps(const std::string& url) {
    static const char* https = "https";
    if (url.size() < 5) return false;
    for (int i = 0; i < 5; ++i)
        if (std::tolower(static_cast<unsigned char>(url[static_cast<std::size_t>(i)])) != https[i]) return false;
    return true;
}

// The time-outs of a request: `wholeMs` for connecting and for the whole exchange; a
// read or write that moves nothing for `stallMs` ends it too.
void SetTimeouts(CURL* easy, long wholeMs, long stallMs) {
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, wholeMs);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl takes this limit in whole seconds, and 0 would switch the stall check off, hence the
    // minimum of 1: 5000 ms gives 5 s, 900 ms would divide to 0 and becomes 1 s.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, stallMs / 1000));
}

// Builds a POST whose parameters travel in the URL's query string, so paramData must already be
// URL-encoded. Used by both Post and PostAsync.
std::unique_ptr<FormRequest> CreateWebReq(const std::string& postUrl, const std::string& paramData) {
    engine::CurlGlobalInit();
    auto r = std::make_unique<FormRequest>();
    r->uri = postUrl + "?" + paramData;
    r->easy = curl_easy_init();
    CURL* easy = r->easy;
    engine::CurlCommonOptions(easy);
    // Certificates are validated by libcurl's defaults (chain, host name, dates).
    if (StartsWithHttps(postUrl)) curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(easy, CURLOPT_URL, r->uri.c_str());
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
    // A size of 0 sends an empty body; without it and the POSTFIELDS pointer, a POST would ask the
    // read callback for data.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
    Debug::Log("Post:" + r->uri);
    // libcurl does not copy header lists, so this one is built once, shared by all form requests
    // and never freed.
    static curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    // This is what caps the exchange as a whole; SetTimeouts limits only the connection phase and
    // stalls.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, HttpRequest::timeoutMs);
    SetTimeouts(easy, HttpRequest::timeoutMs, HttpRequest::readWriteTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r->body);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r->errorBuffer);
    return r;
}

// Empty when the exchange succeeded; the error message otherwise (status name in `status`).
std::string Outcome(const FormRequest& r, CURLcode rc, std::string* status) {
    long code = 0;
    curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &code);
    *status = HttpRequest::StatusName(rc, code);
    // The handle's own message is the more specific one; the generic text for the code stands in
    // when the buffer is empty.
    if (rc != CURLE_OK) return r.errorBuffer[0] ? r.errorBuffer : curl_easy_strerror(rc);
    // An HTTP error status can come with a transfer libcurl calls successful, so it is tested
    // apart: 404 gives "The remote server returned an error: (404).".
    if (code >= 400) return "The remote server returned an error: (" + std::to_string(code) + ").";
    return {};
}

} // namespace

// The callback runs on the calling thread before this returns, with either the body or the JSON
// record. The log gets the status name, whereas PostAsync logs the full message.
void HttpRequest::Post(const std::string& postUrl, const std::string& paramData, Callback<std::string> callback) {
    auto r = CreateWebReq(postUrl, paramData);
    CURLcode rc = curl_easy_perform(r->easy);
    std::string status;
    std::string error = Outcome(*r, rc, &status);
    if (!error.empty()) {
        Debug::LogError(status);
        if (callback) callback.Invoke(HttpException{-1, error}.ToJson());
        return;
    }
    if (callback) callback.Invoke(r->body);
}

void HttpRequest::PostAsync(const std::string& postUrl, const std::string& paramData, Callback<std::string> callback) {
    std::shared_ptr<FormRequest> r = CreateWebReq(postUrl, paramData);
    CURL* easy = r->easy;
    // The lambda shares ownership of the request, which keeps the body and error buffer alive
    // while libcurl writes to them. It is mutable so that the body and callback can be moved out.
    engine::CurlMulti::Instance().Add(easy, [r, callback](CURL*, CURLcode rc) mutable {
        std::string status;
        std::string error = Outcome(*r, rc, &status);
        std::string text;
        if (!error.empty()) {
            Debug::LogError(error);
            text = HttpException{-1, error}.ToJson();
        } else {
            text = std::move(r->body);
        }
        // The callback leaves this thread inside the action, so it is released on the main thread.
        MainThreadActionQueue::Add([text = std::move(text), callback = std::move(callback)] {
            if (callback) callback.Invoke(text);
        });
    });
}

// Compares hexadecimal digests without regard to case. Two empty strings are equal here, so the
// texture overload rules out an empty digest first.
bool HttpRequest::VerifyMd5Hash(const std::string& md5, const std::string& hash) {
    if (md5.size() != hash.size()) return false;
    for (std::size_t i = 0; i < md5.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(md5[i])) != std::tolower(static_cast<unsigned char>(hash[i])))
            return false;
    return true;
}

// Each part is a delimiter line, a header, a blank line and the value. The object key is dir,
// pictureName and ".png" joined as they are: "a/" and "b" give "a/b.png", so dir has to bring its
// own slash.
std::vector<std::uint8_t> HttpRequest::BuildUploadBody(const std::string& dir, const std::string& pictureName,
                                                       const std::string& accessKeyId, const std::string& policy,
                                                       const std::string& signature, const std::string& callBackServer,
                                                       const std::string& png) {
    const std::string& B = boundary;
    auto field = [&](const std::string& name) {
        return "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
    };
    std::string text = "--" + B + "\r\n" + field("Content-success_action_status") + "200";
    const std::pair<const char*, std::string> fields[] = {
        {"OSSAccessKeyId", accessKeyId}, {"policy", policy},           {"signature", signature},
        {"key", dir + pictureName + ".png"}, {"callback", callBackServer},
    };
    // The leading line break ends the previous part's value; it belongs to the delimiter and not
    // to the data.
    for (const auto& [name, value] : fields) text += "\r\n--" + B + "\r\n" + field(name) + value;
    text += "\r\n--" + B + "\r\n" + "Content-Disposition: form-data; name=\"file\"; filename=\"Test\"\r\n" +
            "Content-Type: image/png" + "\r\n\r\n";
    std::vector<std::uint8_t> body(text.begin(), text.end());
    body.insert(body.end(), png.begin(), png.end());
    // The two dashes after the boundary mark the end of the whole form.
    std::string end = "\r\n--" + B + "--\r\n";
    body.insert(body.end(), end.begin(), end.end());
    return body;
}

namespace {

// Owns everything the transfer points to. libcurl copies neither the body nor the header list, so
// both must outlive the handle, and the handle is cleaned up before the list is freed.
struct Upload {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<std::uint8_t> body;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    ~Upload() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

} // namespace

void HttpRequest::PostPicture(const std::string& uri, std::vector<std::uint8_t> postData,
                              std::function<void(const std::string&)> postCallBack, const std::string& callBackParam) {
    engine::CurlGlobalInit();
    auto up = std::make_shared<Upload>();
    up->body = std::move(postData);
    up->easy = curl_easy_init();
    if (!up->easy) {
        Debug::Log("Cannot create an upload request");
        return;
    }
    CURL* easy = up->easy;
    engine::CurlCommonOptions(easy);
    CURLU* parsed = curl_url();
    // Parsed only to validate it. With no flags set, a URL without a scheme is refused. Like the
    // failure above, this return drops the callback without calling it.
    CURLUcode bad = curl_url_set(parsed, CURLUPART_URL, uri.c_str(), 0);
    curl_url_cleanup(parsed);
    if (bad != CURLUE_OK) {
        Debug::Log(std::string("Invalid URI: ") + curl_url_strerror(bad));
        return;
    }
    curl_easy_setopt(easy, CURLOPT_URL, uri.c_str());
    up->headers = curl_slist_append(nullptr, ("Content-Type: multipart/form-data; boundary=" + boundary).c_str());
    // A header name with nothing after the colon removes that header, so libcurl does not wait for
    // a "100 Continue" before sending the body.
    up->headers = curl_slist_append(up->headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, up->headers);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(up->body.data()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(up->body.size()));
    // Here timeoutMs limits connecting only; an upload that takes longer goes on as long as bytes
    // keep moving.
    SetTimeouts(easy, timeoutMs, uploadReadWriteTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, up->errorBuffer);
    engine::CurlMulti::Instance().Add(easy, [up, postCallBack = std::move(postCallBack),
                                             callBackParam](CURL* e, CURLcode rc) mutable {
        long code = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
        std::string error = rc != CURLE_OK ? (up->errorBuffer[0] ? up->errorBuffer : curl_easy_strerror(rc)) : "";
        bool answered = true;
        // A response code of 0 means no status line arrived. A transfer that breaks after the
        // status came, say with 200, takes the next branch and keeps libcurl's message.
        if (rc != CURLE_OK && code == 0) {
            // Never got to send the body: the connection or the request stream failed.
            Debug::LogError("[HttpClient GetRequestStreamCallback] Exception: " + error);
            answered = false;
        } else if (rc != CURLE_OK || code >= 400) {
            if (error.empty()) error = "The remote server returned an error: (" + std::to_string(code) + ").";
            Debug::LogError("[HttpClient RespCallback] Exception: err=" + error);
            answered = false;
        }
        // The callback leaves this thread inside the action, called or not: it may hold a
        // script function, which must be released on the main thread.
        MainThreadActionQueue::Add([postCallBack = std::move(postCallBack), callBackParam, answered] {
            if (answered && postCallBack) postCallBack(callBackParam);
        });
    });
}
