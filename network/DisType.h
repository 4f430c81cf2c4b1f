#pragma once
// Why a server connection ended. Values are what the scripts see (DisType.RecvError == 4):
//   Initiative     the game closed the connection itself
//   ConnTimeout    kept for scripts; never produced
//   ConnException  the connect could not start or did not succeed
//   Exception      an error in the read loop, including a malformed frame
//   RecvError      the server closed the connection
#include <string_view>

#include "engine/log/EnumTable.h"

#define NETWORK_DIS_TYPE_VALUES(x) \
    x(Initiative, = 0) x(ConnTimeout, = 1) x(ConnException, = 2) x(Exception, = 3) x(RecvError, = 4)
ENGINE_ENUM_DECLARE(DisType, NETWORK_DIS_TYPE_VALUES);
namespace engine {
ENGINE_ENUM_TABLE(::DisType, NETWORK_DIS_TYPE_VALUES);
}  // namespace engine

constexpr std::string_view DisTypeName(DisType type) { return engine::EnumName(type, "Unknown"); }
