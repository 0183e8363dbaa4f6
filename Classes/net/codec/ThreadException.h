// The one exception of this system: a mutex call that failed. Nothing catches it; it exists so that a lock
// misuse stops the program with a message saying which misuse it was.
#pragma once

#include <exception>
#include <string>

class ThreadException : public std::exception {
public:
    enum ErrorCodes {
        UnknownError = 0,
        AlreadyLocked = 1,  // an error-checking mutex locked twice by the same thread
        NotOwner = 2,       // an error-checking mutex unlocked by a thread that does not hold it
    };

    ThreadException(ErrorCodes code, const char* message);

    ErrorCodes getErrorCode() const { return _code; }
    const std::string& getMessage() const { return _message; }
    const char* what() const noexcept override { return _message.c_str(); }

private:
    ErrorCodes _code;
    std::string _message;  // owned copy, so the text outlives whatever built it
};
