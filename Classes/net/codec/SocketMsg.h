// What a connection's decoder hands from the network thread to the UI thread: one decoded message.
#pragma once

class SocketMsg {
public:
    virtual ~SocketMsg() = default;
};
