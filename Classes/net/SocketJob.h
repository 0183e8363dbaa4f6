// Work the network thread leaves for the UI thread: it never calls game code itself.
#pragma once

class SocketJob {
public:
    virtual ~SocketJob() = default;
    virtual void run() = 0;
};
