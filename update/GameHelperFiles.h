#pragma once
// GameHelper's enciphered file and user-data operations, beside the cipher they use. Scripts
// reach them on the one GameHelper table (GameHelper.ReadFile, GameHelper.encryptKey).
#include <optional>
#include <string>

class GameHelperFiles {
public:
    // Cipher key (32 characters) and vector (16 characters) of the encrypted files and
    // user-data strings; scripts may set them. Never logged.
    static std::string encryptKey;
    static std::string encryptIv;

    // The whole file, deciphered when `isEncrypt`; nothing for an empty or missing path, a
    // short read or a file that does not decipher.
    static std::optional<std::string> ReadFile(const std::string& path, bool isEncrypt);
    // Creates or overwrites the file; a file-system error throws std::runtime_error.
    static void WriteFile(const std::string& path, const std::string& content, bool isEncrypt);
    static std::string EncryptUserDataStr(const std::string& str);
    // Throws std::invalid_argument on text that is not hexadecimal; nothing when it does not
    // decipher.
    static std::optional<std::string> DecryptUserDataStr(const std::string& str);
};
