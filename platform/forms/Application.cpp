#include "forms/Application.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "forms/Dialogs.h"

#include <QApplication>

#include <cstdio>

namespace pf {

TApplication::TApplication()
{
    SetName("Application");
    SetExceptionReporter([](const std::exception_ptr& error) {
        if (qApp) {
            Application().ShowException(error);
        } else {
            std::fprintf(stderr, "%s\n", toUtf8(ExceptionMessage(error)).c_str());
        }
    });
}

TApplication::~TApplication() { SetExceptionReporter(nullptr); }

void TApplication::InitializeForm(TForm& form) { form.Initialize(); }

void TApplication::ShowException(const std::exception_ptr& error) const { ShowError(ExceptionMessage(error)); }

void TApplication::DestroyForms()
{
    while (!Components().empty()) delete Components().back();
}

TApplication& Application()
{
    // Never destroyed: forms still open at exit would outlive Qt's application object. A host
    // that unloads cleanly calls DestroyForms first.
    static TApplication* app = new TApplication;
    return *app;
}

}  // namespace pf
