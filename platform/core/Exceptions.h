#pragma once
#include "core/Api.h"

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

namespace pf {

// A failure with a message for the user, in Windows-1252.
class PF_API Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& cp1252Message) : std::runtime_error(cp1252Message) {}
    const std::string message() const { return what(); }
};

// The silent abort: ends the running operation and unwinds to the event loop, which drops it
// without a word. Exported with default visibility so that a catch in any library sees it.
class PF_API EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] PF_API void Abort();

// Shows an exception that reached the event loop (the application's standard error report).
// The form framework installs the real one; without it the text goes to standard error.
using ExceptionReporter = std::function<void(const std::exception_ptr&)>;
PF_API void SetExceptionReporter(ExceptionReporter reporter);
PF_API void ReportException(const std::exception_ptr& error);

// Every event handler runs through here: the silent abort is dropped, any other exception is
// reported, and nothing ever crosses into Qt's event loop. Returns false when fn threw.
PF_API bool Dispatch(const std::function<void()>& fn) noexcept;

// The message of an exception as Windows-1252 text, for reports.
PF_API std::string ExceptionMessage(const std::exception_ptr& error);

}  // namespace pf
