#pragma once
#include <QString>

namespace pf {

class ReportDocument;

// The text of a laid-out page as its painting puts it on paper, line by line from the top, each
// line's pieces from left to right with a tab between them: what a screen reader reads of the
// page, which the preview shows only as pixels. Empty for a page not laid out.
QString ReportPageText(const ReportDocument& document, int page);

}  // namespace pf
