#include "core/Exceptions.h"

#include "core/Cp1252.h"

#include <cstdio>
#include <utility>

namespace pf {
namespace {
ExceptionReporter& reporter()
{
    static ExceptionReporter r;
    return r;
}
}  // namespace

void Abort() { throw EAbort(); }

void SetExceptionReporter(ExceptionReporter r) { reporter() = std::move(r); }

std::string ExceptionMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.message();
    } catch (const std::exception& e) {
        // Foreign exceptions (the standard library's) carry ASCII or UTF-8.
        return fromUtf8Lossy(e.what());
    } catch (...) {
        return "Erro desconhecido.";
    }
}

void ReportException(const std::exception_ptr& error)
{
    if (auto& r = reporter()) {
        try {
            r(error);
            return;
        } catch (...) {
            // A reporter that fails must not take the application down; fall back to stderr.
        }
    }
    std::fprintf(stderr, "%s\n", toUtf8(ExceptionMessage(error)).c_str());
}

bool Dispatch(const std::function<void()>& fn) noexcept
{
    try {
        fn();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (...) {
        ReportException(std::current_exception());
        return false;
    }
}

}  // namespace pf
