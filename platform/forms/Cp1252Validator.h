#pragma once
#include <QValidator>

#include <functional>

namespace pf {

// Refuses every character that Windows-1252 cannot hold, so that no such character can be
// typed or pasted; an optional conversion (upper or lower case) is applied on the way in.
class Cp1252Validator : public QValidator {
public:
    using Convert = std::function<QString(const QString&)>;
    using Check = std::function<bool(const QString&)>;
    explicit Cp1252Validator(QObject* parent, Convert convert = {}) : QValidator(parent), convert_(std::move(convert)) {}
    State validate(QString& input, int& pos) const override;
    // A further rule the whole text must meet (a mask's shape); none by default.
    void SetCheck(Check check) { check_ = std::move(check); }

private:
    Convert convert_;
    Check check_;
};

}  // namespace pf
