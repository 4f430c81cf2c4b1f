/*
 * Each call consults its hook afresh and uses a plain default while that hook is empty.
 */
#include "update/UpdatePaths.h"

std::string UpdatePaths::PersistentDataPath() {
    // Trailing slashes are cut, so "/data//" becomes "/data", but a lone "/" stays.
    std::string root = persistentDataPath ? persistentDataPath() : std::string(".");
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

std::string UpdatePaths::GetPersistentPath(const std::string& path) { return PersistentDataPath() + "/" + path; }

std::string UpdatePaths::ConvertToStreamingURL(const std::string& path) {
    return streamingURL ? streamingURL(path) : "file:///" + path;
}

bool UpdatePaths::IsEditor() { return isEditor ? isEditor() : false; }
