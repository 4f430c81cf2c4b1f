#pragma once
// Device queries.
#include <string>

namespace engine {

class SystemInfo {
public:
    // A random 32-digit lower-case hexadecimal id, created once per data folder and kept in
    // the file "device_id" under Application::persistentDataPath(), so it stays the same
    // across runs with the same folder. A set value takes precedence.
    static std::string deviceUniqueIdentifier();
    static void SetDeviceUniqueIdentifier(std::string id);
    // Default "PC".
    static std::string deviceModel();
    static void SetDeviceModel(std::string model);
    // The host name unless set.
    static std::string deviceName();
    static void SetDeviceName(std::string name);
    // "Linux 6.1.0-13-amd64 64bit" from the host unless set.
    static std::string operatingSystem();
    static void SetOperatingSystem(std::string os);
    static bool is64Bit();
    static int processorCount();
    // Megabytes.
    static int systemMemorySize();

    static void Reset();
};

}  // namespace engine
