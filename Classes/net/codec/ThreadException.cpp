#include "net/codec/ThreadException.h"

ThreadException::ThreadException(ErrorCodes code, const char* message) : _code(code), _message(message) {}
