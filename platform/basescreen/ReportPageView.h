#pragma once
#include <QWidget>

namespace pf {

class ReportDocument;

// One page of a report as on paper: white, at a zoom (1.0 is the page's real size on screen).
class ReportPageView : public QWidget {
public:
    explicit ReportPageView(QWidget* parent = nullptr);

    void SetDocument(const ReportDocument* document);
    void SetPage(int page);
    int Page() const { return page_; }
    void SetZoom(double zoom);
    double Zoom() const { return zoom_; }
    // The page's size in pixels at zoom 1.
    QSizeF PageSizeAtOne() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ReportDocument* document_ = nullptr;
    int page_ = 0;
    double zoom_ = 1.0;
};

}  // namespace pf
