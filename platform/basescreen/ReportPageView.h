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
    const ReportDocument* Document() const { return document_; }
    // "Página 3 de 8": the page shown and how many there are.
    QString AccessibleName() const;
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
