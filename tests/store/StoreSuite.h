// The store suite: every case runs on each backend, SQLite (a file in a temporary directory) and
// PostgreSQL (a new database of its own on the test program's one cluster), through the same
// StoreLocation the server opens its store with.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TempDir.h"
#include "store/LobbyStore.h"
#include "store/SocialStore.h"
#include "store/Store.h"
#include "store/StoreLocation.h"

class StoreSuite : public ::testing::TestWithParam<StoreLocation::Kind> {
protected:
    void SetUp() override { freshLocation(); }
    // A new empty file or database for the case (SetUp makes the first).
    void freshLocation();

    bool isPostgres() const { return GetParam() == StoreLocation::Kind::Postgres; }
    const StoreLocation& location() const { return _location; }
    // Open the case's store (a failure fails the case and gives null).
    std::unique_ptr<Store> openAccounts();
    std::unique_ptr<LobbyStore> openLobby();
    std::unique_ptr<SocialStore> openSocial();
    // SQL run on the case's file or database beside the store, to arrange what a case needs.
    bool execRaw(const std::string& sql);
    // What the file or database holds: its bytes, or every table of the database with its rows.
    std::string contents();
    // The schema version of a store this suite opened.
    static int schemaVersion(Store& store);
    static int schemaVersion(LobbyStore& store);

    testsupport::TempDir dir;

private:
    StoreLocation _location;
};

std::string backendName(const ::testing::TestParamInfo<StoreLocation::Kind>& info);

// Runs every case of the fixture on both backends.
#define STORE_SUITE_ON_EVERY_BACKEND(Fixture)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Backends, Fixture,                                                                 \
                             ::testing::Values(StoreLocation::Kind::SqliteFile, StoreLocation::Kind::Postgres), \
                             backendName)
