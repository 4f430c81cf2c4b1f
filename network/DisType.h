#pragma once
// Why a server connection ended. Values are what the scripts see (DisType.RecvError == 4).
#include <cstdint>
#include <string_view>

enum class DisType : std::int32_t {
    Initiative = 0,    // the game closed the connection itself
    ConnTimeout = 1,   // kept for scripts; never produced
    ConnException = 2, // the connect could not start or did not succeed
    Exception = 3,     // an error in the read loop, including a malformed frame
    RecvError = 4,     // the server closed the connection
};

constexpr std::string_view DisTypeName(DisType type) {
    switch (type) {
    case DisType::Initiative: return "Initiative";
    case DisType::ConnTimeout: return "ConnTimeout";
    case DisType::ConnException: return "ConnException";
    case DisType::Exception: return "Exception";
    case DisType::RecvError: return "RecvError";
    }
    return "Unknown";
}
