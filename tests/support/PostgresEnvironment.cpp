/*
 * Ends the shared cluster through PostgresServer::stopShared() after the last case.
 */
#include "PostgresEnvironment.h"

#include "PostgresServer.h"

namespace testsupport {

void PostgresEnvironment::TearDown() { PostgresServer::stopShared(); }

}  // namespace testsupport
