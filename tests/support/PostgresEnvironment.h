// Registered by a test program that uses PostgreSQL: its one shared cluster (PostgresServer::shared(),
// started only when a case asks for it) is stopped and removed once every case has run.
#pragma once

#include <gtest/gtest.h>

namespace testsupport {

class PostgresEnvironment : public ::testing::Environment {
public:
    void TearDown() override;
};

}  // namespace testsupport
