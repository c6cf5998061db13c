#pragma once

namespace pf {

class ReportPreview;

// The preview from the keyboard, and its controls named for a screen reader: PgUp/PgDn the page
// before and after, Home/End the first and the last, Ctrl+P prints, Ctrl+S exports to PDF,
// Ctrl+plus/minus zoom in and out through the zoom list, Esc closes. The navigation buttons
// show only arrows: their names and tooltips say which page they go to.
void AttachPreviewKeys(ReportPreview& preview);

}  // namespace pf
