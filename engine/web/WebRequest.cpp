/*
 * Fetches one URL from disk or over HTTP into a state block shared by the request and whoever does
 * the work. Get picks the route, SendWebRequest starts it, and the caller then polls the getters.
 * The result fields are plain data, so the worker fills them first and stores done last; getters
 * check isDone() before reading them. Only the byte counters are atomics meant to be read while
 * the transfer runs.
 */
#include "engine/web/WebRequest.h"

#include "engine/jobs/Jobs.h"
#include "engine/web/CurlMulti.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {

struct WebRequest::State {
    std::atomic<bool> done{false};
    std::atomic<std::uint64_t> received{0};
    // -1 means the size is not known, which downloadProgress() reports as 0.
    std::atomic<std::int64_t> expected{-1};
    // Written by the worker before `done` is set (release), read after (acquire).
    std::vector<std::uint8_t> body;
    std::string error;
    long code = 0;
    bool networkError = false;
};

namespace {

// Value of one hex digit in either case, or -1 for any other character, which lets the caller keep
// a malformed escape as it is.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only s is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

void ReadFile(std::shared_ptr<WebRequest::State> state, std::string path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        state->error = "Cannot read file " + path + ": " + std::strerror(errno);
        state->networkError = true;
        state->done.store(true, std::memory_order_release);
        return;
    }
    // The size serves progress and the reservation only. The loop below reads to the end of the
    // file regardless, so a file that cannot be sized still loads.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        if (size >= 0) {
            state->expected.store(size);
            state->body.reserve(static_cast<std::size_t>(size));
        }
        std::fseek(f, 0, SEEK_SET);
    }
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        state->body.insert(state->body.end(), buffer, buffer + n);
        state->received.fetch_add(n);
    }
    if (std::ferror(f)) {
        state->error = "Cannot read file " + path + ": read error";
        state->networkError = true;
        // A partial body is thrown away, so a failed read never looks like a short file.
        state->body.clear();
    } else {
        // Files borrow the HTTP success status, so callers can test both routes the same way.
        state->code = 200;
    }
    std::fclose(f);
    state->done.store(true, std::memory_order_release);
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<WebRequest::State*>(user);
    std::size_t n = size * count;
    state->body.insert(state->body.end(), data, data + n);
    state->received.fetch_add(n);
    // Returning any number other than the bytes passed in would make libcurl abort the transfer.
    return n;
}

int OnProgress(void* user, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
    auto* state = static_cast<WebRequest::State*>(user);
    // libcurl reports 0 while the size is unknown; skipping it keeps the -1. A non-zero return
    // from this callback would abort the transfer.
    if (total > 0) state->expected.store(total);
    return 0;
}

} // namespace

// Strips the scheme, decodes percent escapes, then merges repeated slashes. Decoding comes first,
// so an escaped slash is merged too: "/a%2F/b" becomes "/a/b".
std::string WebRequest::FilePathFromUrl(std::string_view url) {
    std::string_view rest;
    if (StartsWithNoCase(url, "file://")) {
        rest = url.substr(7);
        // "file://localhost/x" names the same file as "file:///x".
        if (StartsWithNoCase(rest, "localhost/")) rest = rest.substr(9);
        if (rest.empty() || rest[0] != '/') return {};
    } else if (!url.empty() && url[0] == '/') {
        rest = url;
    } else {
        return {};
    }
    std::string path;
    path.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Both digits must exist, so a "%4" at the end stays literal. For "%20" the digits 2 and 0
        // give 32, a space.
        if (rest[i] == '%' && i + 2 < rest.size()) {
            int hi = HexValue(rest[i + 1]), lo = HexValue(rest[i + 2]);
            if (hi >= 0 && lo >= 0) {
                path.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        path.push_back(rest[i]);
    }
    // Collapse the doubled separators that joined roots produce ("root//Data").
    std::string clean;
    for (char c : path)
        if (!(c == '/' && !clean.empty() && clean.back() == '/')) clean.push_back(c);
    return clean;
}

// The constructor is private, so requests are made here, with the route already settled. For a
// file the path is decoded now, and a URL that yields none gives null.
std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) {
    if (url.empty()) return nullptr;
    if (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://"))
        return std::shared_ptr<WebRequest>(new WebRequest(url, false, {}));
    std::string path = FilePathFromUrl(url);
    if (path.empty()) return nullptr;
    return std::shared_ptr<WebRequest>(new WebRequest(url, true, std::move(path)));
}

WebRequest::WebRequest(std::string url, bool isFile, std::string filePath)
    : url_(std::move(url)), isFile_(isFile), filePath_(std::move(filePath)),
      state_(std::make_shared<State>()) {}

void WebRequest::SendWebRequest() {
    if (sent_) return;
    sent_ = true;
    if (isFile_) {
        // A short job: simulated frames give it real time while it is in flight.
        static Jobs::Account& reads = Jobs::GetAccount("WebRequest", Jobs::Patience::Yield());
        // The job holds its own reference to the state and a copy of the path, so it can finish
        // after the request object is gone.
        Jobs::Submit(reads, [state = state_, path = filePath_] { ReadFile(state, path); });
        return;
    }
    CurlGlobalInit();
    CURL* easy = curl_easy_init();
    if (!easy) {
        state_->error = "Cannot create a transfer";
        state_->networkError = true;
        // Failing to start also counts as done, so a polling caller gets the error instead of
        // waiting forever.
        state_->done.store(true, std::memory_order_release);
        return;
    }
    CurlCommonOptions(easy);
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, state_.get());
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, state_.get());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    if (timeoutSeconds_ > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds_));
    // libcurl writes error text here during the transfer, long after this function has returned.
    // The completion captures the pointer to keep the buffer alive until then.
    auto errorBuffer = std::make_shared<std::vector<char>>(CURL_ERROR_SIZE, '\0');
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer->data());
    // The state stays alive in the completion even if the request object is dropped.
    CurlMulti::Instance().Add(easy, [state = state_, errorBuffer](CURL* e, CURLcode result) {
        // Stays 0 when no response arrived, for example after a failed connection.
        long code = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
        state->code = code;
        if (result != CURLE_OK) {
            state->networkError = true;
            // The buffer may be left empty on some failures; the general text for the result code
            // then stands in.
            state->error = (*errorBuffer)[0] ? std::string(errorBuffer->data()) : curl_easy_strerror(result);
            state->body.clear();
        } else if (code >= 400) {
            // An error status is still a completed transfer, so the body is kept: after a 404 the
            // server's page can be read through data().
            state->error = "HTTP/1.1 " + std::to_string(code);
        }
        curl_easy_cleanup(e);
        // Must stay the last write to the state, since a poller may read or take the body as soon
        // as it sees done.
        state->done.store(true, std::memory_order_release);
    });
}

bool WebRequest::isDone() const { return state_->done.load(std::memory_order_acquire); }

bool WebRequest::isNetworkError() const { return isDone() && state_->networkError; }

// Excludes network errors, so at most one of the two error tests is true, even if a transfer broke
// after a 404 had arrived.
bool WebRequest::isHttpError() const { return isDone() && !state_->networkError && state_->code >= 400; }

std::string WebRequest::error() const { return isDone() ? state_->error : std::string(); }

long WebRequest::responseCode() const { return isDone() ? state_->code : 0; }

std::uint64_t WebRequest::downloadedBytes() const { return state_->received.load(); }

float WebRequest::downloadProgress() const {
    if (isDone()) return 1.0f;
    std::int64_t expected = state_->expected.load();
    // Covers both an unknown size and an empty file, and avoids dividing by zero. With 512 of 2048
    // bytes the result below is 0.25.
    if (expected <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(downloadedBytes()) / static_cast<double>(expected));
}

// Returns a reference into the shared state, or to a static empty vector before the end. Copy the
// bytes if they must outlive the request.
const std::vector<std::uint8_t>& WebRequest::data() const {
    static const std::vector<std::uint8_t> empty;
    return isDone() ? state_->body : empty;
}

std::string WebRequest::text() const {
    const auto& d = data();
    return std::string(d.begin(), d.end());
}

// Moves the body out of the shared state, so call data() or text() before this, not after. A call
// before the end returns nothing and leaves the transfer untouched.
std::vector<std::uint8_t> WebRequest::TakeData() {
    if (!isDone()) return {};
    return std::move(state_->body);
}

} // namespace engine
