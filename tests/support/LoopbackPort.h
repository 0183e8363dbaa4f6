// Ports for the servers the tests start themselves.
#pragma once

namespace testsupport {

// A loopback port nobody listens on now (bound to 0, read back, closed); 0 when none could be had.
int freeLoopbackPort();
// Whether something accepts TCP connections on 127.0.0.1:port.
bool loopbackAccepts(int port);

}  // namespace testsupport
