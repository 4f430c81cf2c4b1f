#pragma once
// Received server messages as the scripts know them.
#include <cstdint>
#include <string>

namespace Network {

class IMessage {
public:
    virtual ~IMessage() = default;
    virtual bool IsShapeMessage() const = 0;
};

// One frame's op and body; the body is opaque bytes that the scripts decode.
class ProtoMessage : public IMessage {
public:
    ProtoMessage() = default;
    ProtoMessage(std::uint16_t op_, std::string data_) : op(op_), data(std::move(data_)) {}

    bool IsShapeMessage() const override { return false; }

    std::uint16_t op = 0;
    std::string data;
};

} // namespace Network
