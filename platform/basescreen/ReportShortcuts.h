#pragma once

namespace pf {

class TfrmDadosGerRel;

// The keys of the five report buttons, anywhere on the screen: F5 and Ctrl+Enter preview, Ctrl+P
// prints, Ctrl+E edits the report, Ctrl+Shift+P sets the printer up, Ctrl+Shift+S saves a copy.
// A key runs what a click on its button runs (nothing while the button is disabled), and each
// button's tooltip tells its keys after its hint. The buttons never take the focus, so without
// the keys a keyboard user could not reach them.
void AttachReportShortcuts(TfrmDadosGerRel& screen);

}  // namespace pf
