#pragma once
#include "core/Api.h"
#include "components/Component.h"
#include "forms/SpeedButton.h"

#include <functional>
#include <string>

namespace pf {

class TDataSource;
class TEdit;

// Raised before the search opens, where the screen loads the list; proceed comes in true and
// set to false cancels the search.
using TBeforePesqEvent = std::function<void(TComponent* sender, bool& proceed)>;

// A search button. A click raises OnBeforePesq; an empty list then shows EmptyError and stops;
// otherwise a modal list of the dataset's visible fields lets the user choose one row (double
// click, Enter or OK; Cancel and Esc choose nothing). A choice leaves the dataset on that row,
// raises OnAfterPesq and moves the focus to Associate; writing the choice into the edit is the
// handler's, so the button never writes into Associate itself. F9 in Associate does what a
// click does: the button never takes the focus, and a keyboard user is in the edit.
// Layout properties: Associate, DataSource, EmptyError, OnBeforePesq, OnAfterPesq and those of
// the flat button (Glyph, NumGlyphs, Flat, Hint...).
class PF_API TBtnPesquisa : public TSpeedButton {
public:
    explicit TBtnPesquisa(TComponent* owner = nullptr);

    TEdit* Associate() const { return associate_.get(); }
    void SetAssociate(TEdit* edit);
    TDataSource* DataSource() const { return dataSource_.get(); }
    void SetDataSource(TDataSource* source) { dataSource_ = source; }
    const std::string& EmptyError() const { return emptyError_; }
    void SetEmptyError(const std::string& text) { emptyError_ = text; }

    TBeforePesqEvent OnBeforePesq;
    TNotifyEvent OnAfterPesq;

    void Click() override;
    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Guarded<TEdit> associate_;
    Guarded<TDataSource> dataSource_;
    std::string emptyError_;
};

}  // namespace pf
