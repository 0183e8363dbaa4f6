// One answer of the PostgreSQL server, read in text form and freed with the object.
#pragma once

#include <cstdint>
#include <string>

struct pg_result;

class PgResult {
public:
    explicit PgResult(pg_result* result = nullptr) : _result(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept : _result(other._result) { other._result = nullptr; }
    PgResult& operator=(PgResult&& other) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    // The statement ran (with or without rows).
    bool ok() const;
    int rows() const;
    // Rows an INSERT, UPDATE or DELETE changed.
    int64_t affected() const;
    bool isNull(int row, int col) const;
    int64_t integer(int row, int col) const;
    std::string text(int row, int col) const;
    // A bytea column's bytes.
    std::string bytes(int row, int col) const;
    // The command's tag ("COMMIT", "ROLLBACK", "UPDATE 1", ...).
    std::string commandTag() const;
    // The server's five-character error code ("40P01", ...), empty when it ran or never reached it.
    std::string sqlState() const;
    std::string error() const;

private:
    pg_result* _result;
};
