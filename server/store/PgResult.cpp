/*
 * Owns a libpq result, frees it once and turns its text fields into C++ values. rows() and
 * affected() give 0 for a failed statement, so a caller that must tell failure from nothing found
 * has to ask ok().
 */
#include "store/PgResult.h"

#include <libpq-fe.h>

#include <cstdlib>

PgResult::~PgResult() { PQclear(_result); }

PgResult& PgResult::operator=(PgResult&& other) noexcept {
    if (this != &other) {
        // PQclear() accepts null, so an empty or moved-from object needs no check.
        PQclear(_result);
        _result = other._result;
        other._result = nullptr;
    }
    return *this;
}

bool PgResult::ok() const {
    const ExecStatusType status = _result ? PQresultStatus(_result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

int PgResult::rows() const { return ok() ? PQntuples(_result) : 0; }

// For a statement without a row count PQcmdTuples() gives an empty string, which reads as 0.
int64_t PgResult::affected() const { return ok() ? std::strtoll(PQcmdTuples(_result), nullptr, 10) : 0; }

bool PgResult::isNull(int row, int col) const { return PQgetisnull(_result, row, col) != 0; }

// A NULL field reads as 0, so isNull() has to be asked first where the difference matters. The row
// must be below rows().
int64_t PgResult::integer(int row, int col) const { return std::strtoll(PQgetvalue(_result, row, col), nullptr, 10); }

std::string PgResult::text(int row, int col) const {
    return std::string(PQgetvalue(_result, row, col), size_t(PQgetlength(_result, row, col)));
}

std::string PgResult::bytes(int row, int col) const {
    if (isNull(row, col)) return std::string();
    size_t length = 0;
    // The decoded bytes are allocated by libpq, so they are copied before PQfreemem() releases
    // them.
    unsigned char* raw =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(_result, row, col)), &length);
    if (!raw) return std::string();
    std::string out(reinterpret_cast<const char*>(raw), length);
    PQfreemem(raw);
    return out;
}

std::string PgResult::commandTag() const { return _result ? PQcmdStatus(_result) : ""; }

std::string PgResult::sqlState() const {
    const char* state = _result ? PQresultErrorField(_result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? state : "";
}

std::string PgResult::error() const {
    if (!_result) return "no answer from the server";
    std::string message = PQresultErrorMessage(_result);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
}
