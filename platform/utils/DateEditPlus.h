#pragma once
#include "core/Api.h"
#include "forms/Colors.h"
#include "forms/MaskEdit.h"

#include <array>
#include <string>

class QAction;
class QCalendarWidget;
class QFrame;

namespace pf {

// A date field "dd/mm/yyyy" with a drop-down calendar. Its text is empty while no digit is
// typed, so that an edit showing only the mask's blanks and slashes counts as empty.
// Typed the short way ("01/01/24"), the year is completed as the focus leaves and before any
// check (CompleteTwoDigitYear). Keys: + and - move a date a day, h writes today, Esc gives back
// the last valid date (or the empty field) in place of an invalid or half-typed one, so that a
// refused date never holds the user in the field.
// Layout properties: ValidDateColor (the text colour while the field holds a real date),
// SaveTime (whether GetDate keeps the time of day SetDate was given), NomeSemana (the seven
// weekday names of the calendar, Sunday first), ButtonBitmap (the drop-down button's image).
class PF_API TDateEditPlus : public TMaskEdit {
public:
    static constexpr const char* kDateMask = "99/99/9999;1; ";

    explicit TDateEditPlus(TComponent* owner = nullptr);
    ~TDateEditPlus() override;

    // Days since 30/12/1899; 0 when the field is empty. Throws pf::Exception when the text is
    // not a real date (CheckValidDate refuses it first wherever a screen reads the date).
    double GetDate() const;
    // Writes the date (its time of day kept only with SaveTime).
    void SetDate(double days);
    void Clear();

    // An empty field, or a real date, passes. Anything else (31/02/2024, 12/0_/____) puts the
    // focus back here, says "Data inválida: ..." and ends the operation by the silent abort.
    void CheckValidDate();
    bool HoldsValidDate() const;

    TColor ValidDateColor() const { return validDateColor_; }
    void SetValidDateColor(TColor color);
    bool SaveTime() const { return saveTime_; }
    void SetSaveTime(bool save) { saveTime_ = save; }
    const std::array<std::string, 7>& NomeSemana() const { return weekdayNames_; }
    // Exactly seven names, Sunday first; throws pf::Exception otherwise.
    void SetNomeSemana(const std::vector<std::string>& names);
    const std::string& ButtonBitmap() const { return buttonBitmap_; }
    // Throws pf::Exception when the image cannot be read.
    void SetButtonBitmap(const std::string& path);

    // Opens the calendar below the field, on the field's date (today when it has none).
    void DropDown();
    // The calendar while it is open, for keyboard users' sake and for tests; nullptr otherwise.
    QCalendarWidget* Calendar() const;

    std::string Text() const override;

    void ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx) override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void Leaving() override;

private:
    void UpdateTextColor();
    void BuildPopup();
    void Pick(const class QDate& date);
    // Completes "dd/mm/yy" to four digits of year; anything else stays as typed.
    void CompleteYear();
    // + - h and Esc; true when the key was one of them and was used.
    bool DateKey(const QKeyEvent& event);

    TColor validDateColor_ = clWindowText;
    bool saveTime_ = false;
    double timeOfDay_ = 0.0;
    std::string lastValid_;  // the edit text when it last held a valid date or nothing
    std::array<std::string, 7> weekdayNames_;
    std::string buttonBitmap_;
    QAction* dropDownAction_ = nullptr;
    QFrame* popup_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
};

}  // namespace pf
