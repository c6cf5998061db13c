#pragma once
#include "core/Api.h"
#include "components/Component.h"
#include "forms/Form.h"

#include <exception>
#include <string>
#include <type_traits>

namespace pf {

// The application object: it owns the forms and reports the exceptions that reach the event loop.
class PF_API TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Creates a form of class T owned by the application, in two phases: the constructor runs and
    // ref is assigned, then the layouts are read, the references bound, the tab order built and
    // OnCreate raised. An exception in OnCreate is reported and the creation completes; a layout
    // error destroys the form, empties ref and reaches the caller.
    template <class T>
    void CreateForm(T*& ref)
    {
        CreateInto<T>(ref);
    }
    template <class T>
    void CreateForm(Guarded<T>& ref)
    {
        CreateInto<T>(ref);
    }

    // The standard error report: a modal error box with the message, titled with the
    // application's name.
    void ShowException(const std::exception_ptr& error) const;
    // Destroys every form; the host calls it before it unloads a package.
    void DestroyForms();

private:
    template <class T, class Ref>
    void CreateInto(Ref& ref)
    {
        static_assert(std::is_base_of_v<TForm, T>, "CreateForm makes forms");
        T* form = new T(this);
        ref = form;
        try {
            InitializeForm(*form);
        } catch (...) {
            ref = nullptr;
            delete form;
            throw;
        }
    }
    void InitializeForm(TForm& form);
};

// The one application object; the first call installs ShowException as the exception reporter.
PF_API TApplication& Application();

}  // namespace pf
