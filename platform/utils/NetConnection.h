#pragma once
#include "core/Api.h"
#include "midtier/TSocketConnection.h"

namespace pf {

// The screens' connection to the application server. Each opening first takes the call timeout,
// the frame limit and the link's security (CA file and token) from the client settings. When the server cannot be reached, with
// ThrowException false (the screens' setting) the user is told once, naming host and port and
// what to check, and the operation ends by the silent abort; with true the failure goes on to
// the caller unchanged, with no message.
// Layout property: ThrowException, besides those of the socket connection.
class PF_API TNetConnection : public TSocketConnection {
public:
    explicit TNetConnection(TComponent* owner = nullptr);

    bool ThrowException() const { return throwException_; }
    void SetThrowException(bool value) { throwException_ = value; }

    void Open() override;

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;

private:
    bool throwException_ = false;
};

}  // namespace pf
