// Loopback ports for the servers a test starts: one nobody listens on now, and whether one accepts.
#pragma once

namespace testsupport {

// Bound to 0, read back, closed: free at the moment of asking.
int freeLoopbackPort();
// Whether something accepts TCP connections on 127.0.0.1:port.
bool loopbackAccepts(int port);

}  // namespace testsupport
