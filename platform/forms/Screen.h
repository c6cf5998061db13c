#pragma once
#include "core/Api.h"

namespace pf {

enum class TCursor { crDefault, crArrow, crHourGlass, crSQLWait, crAppStart, crIBeam, crCross, crSizeAll,
                     crSizeNS, crSizeWE, crSizeNESW, crSizeNWSE, crUpArrow, crHandPoint, crHelp, crNo, crDrag };

// The application-wide cursor: crDefault leaves every widget its own; any other shape overrides
// them all until it is set back.
class PF_API TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

private:
    TCursor cursor_ = TCursor::crDefault;
};

PF_API TScreen& Screen();

}  // namespace pf
