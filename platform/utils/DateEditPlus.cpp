#include "utils/DateEditPlus.h"

#include "core/Cp1252.h"
#include "core/DateUtils.h"
#include "components/Layout.h"
#include "forms/ImageFiles.h"
#include "utils/Errors.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonValue>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pf {

PF_REGISTER_CLASS(TDateEditPlus)

namespace {

const QDate kDayZero(1899, 12, 30);

// The style's arrow, decoded once: every date edit shows it until its layout gives a bitmap.
const QIcon& defaultDropDownIcon(const QStyle* style)
{
    static const QIcon icon = style->standardIcon(QStyle::SP_ArrowDown);
    return icon;
}

bool hasDigit(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

TDateEditPlus::TDateEditPlus(TComponent* owner) : TMaskEdit(owner)
{
    SetEditMask(kDateMask);
    weekdayNames_ = {"Domingo", "Segunda", cp("Terça"), "Quarta", "Quinta", "Sexta", cp("Sábado")};
    // Shown after the layout's hint, as the report buttons show their keys.
    SetShortcutText(cp("+ e -: um dia a mais ou a menos; h: hoje; Esc: volta à última data válida"));
    // The style's arrow is given when the field is first shown without a bitmap of its layout:
    // decoding it asks every image plugin installed, which the screen's own bitmap never needs.
    dropDownAction_ = addAction(QIcon(), QLineEdit::TrailingPosition);
    dropDownAction_->setText(QString::fromUtf8("Abrir calendário"));
    dropDownAction_->setToolTip(QString::fromUtf8("Abrir o calendário (Alt+Seta para baixo)"));
    // The field draws the action as a button of its own, which a screen reader names by itself.
    for (QToolButton* button : findChildren<QToolButton*>())
        if (button->defaultAction() == dropDownAction_) button->setAccessibleName(dropDownAction_->text());
    QObject::connect(dropDownAction_, &QAction::triggered, this, [this] { Dispatch([this] { DropDown(); }); });
    QObject::connect(this, &QLineEdit::textChanged, this, [this] {
        UpdateTextColor();
        if (Text().empty() || HoldsValidDate()) lastValid_ = Text().empty() ? std::string() : EditText();
    });
}

TDateEditPlus::~TDateEditPlus() = default;

bool TDateEditPlus::event(QEvent* event)
{
    if (event->type() == QEvent::Polish && buttonBitmap_.empty() && dropDownAction_->icon().isNull())
        dropDownAction_->setIcon(defaultDropDownIcon(style()));
    return TMaskEdit::event(event);
}

std::string TDateEditPlus::Text() const
{
    const std::string text = TMaskEdit::Text();
    return hasDigit(text) ? text : std::string();
}

bool TDateEditPlus::HoldsValidDate() const { return ParseDate(EditText()).has_value(); }

double TDateEditPlus::GetDate() const
{
    if (Text().empty()) return 0.0;
    const auto date = ParseDate(EditText());
    if (!date) throw Exception(cp("Data inválida: ") + EditText() + ".");
    return date->days + (saveTime_ ? timeOfDay_ : 0.0);
}

void TDateEditPlus::SetDate(double days)
{
    const double whole = std::floor(days);
    timeOfDay_ = saveTime_ ? days - whole : 0.0;
    SetText(FormatDate(DateTime{whole}));
}

void TDateEditPlus::Clear()
{
    timeOfDay_ = 0.0;
    SetText(std::string());
}

void TDateEditPlus::CheckValidDate()
{
    // A check may come while the focus is still here (a toolbar button never takes it).
    CompleteYear();
    if (Text().empty() || HoldsValidDate()) return;
    std::string shown = EditText();
    // The blanks of the unfilled places are spaces; the message shows them as places to fill.
    std::replace(shown.begin(), shown.end(), ' ', '_');
    try {
        SetFocus();
    } catch (const Exception&) {
        // A field that cannot take the focus now (its form hidden) still refuses its date.
    }
    MensErroAbort(cp("Data inválida: ") + shown + ".");
}

void TDateEditPlus::SetValidDateColor(TColor color)
{
    validDateColor_ = color;
    UpdateTextColor();
}

void TDateEditPlus::UpdateTextColor()
{
    QPalette p = palette();
    const QColor text = HoldsValidDate() ? ToQColorOn(validDateColor_, p.color(QPalette::Base)) : ToQColor(clWindowText);
    // Runs at every change of the text: Qt would resolve the palette again even when the
    // colour stays. Disabled text keeps the style's grey.
    if (p.color(QPalette::Active, QPalette::Text) == text && p.color(QPalette::Inactive, QPalette::Text) == text) return;
    p.setColor(QPalette::Active, QPalette::Text, text);
    p.setColor(QPalette::Inactive, QPalette::Text, text);
    setPalette(p);
}

void TDateEditPlus::SetNomeSemana(const std::vector<std::string>& names)
{
    if (names.size() != 7)
        throw Exception(cp("NomeSemana deve ter 7 nomes, de domingo a sábado; tem ") + std::to_string(names.size()) +
                        ".");
    std::copy(names.begin(), names.end(), weekdayNames_.begin());
}

void TDateEditPlus::SetButtonBitmap(const std::string& path)
{
    QPixmap image;
    if (!path.empty() && (image = ReadImage(path)).isNull())
        throw Exception(cp("Imagem do botão do calendário não encontrada ou ilegível: '") + path + "'.");
    buttonBitmap_ = path;
    dropDownAction_->setIcon(path.empty() ? defaultDropDownIcon(style()) : QIcon(image));
}

QCalendarWidget* TDateEditPlus::Calendar() const
{
    return popup_ && popup_->isVisible() ? calendar_ : nullptr;
}

void TDateEditPlus::BuildPopup()
{
    popup_ = new QFrame(this, Qt::Popup);
    popup_->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(popup_);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    // The calendar's own header takes its names from the locale; ours come from NomeSemana.
    auto* header = new QGridLayout;
    header->setSpacing(0);
    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel(popup_);
        label->setAlignment(Qt::AlignCenter);
        label->setObjectName(QStringLiteral("weekday%1").arg(i));
        header->addWidget(label, 0, i);
        header->setColumnStretch(i, 1);
    }
    calendar_ = new QCalendarWidget(popup_);
    calendar_->setAccessibleName(QString::fromUtf8("Calendário"));
    calendar_->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    calendar_->setFirstDayOfWeek(Qt::Sunday);
    calendar_->setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(true);
    auto* today = new QPushButton(QStringLiteral("Hoje"), popup_);
    today->setObjectName(QStringLiteral("hoje"));
    today->setAutoDefault(false);
    QObject::connect(today, &QPushButton::clicked, this,
                     [this] { Dispatch([this] { Pick(QDate::currentDate()); }); });
    column->addLayout(header);
    column->addWidget(calendar_);
    column->addWidget(today, 0, Qt::AlignRight);
    QObject::connect(calendar_, &QCalendarWidget::activated, this,
                     [this](QDate date) { Dispatch([this, date] { Pick(date); }); });
    QObject::connect(calendar_, &QCalendarWidget::clicked, this,
                     [this](QDate date) { Dispatch([this, date] { Pick(date); }); });
}

void TDateEditPlus::DropDown()
{
    if (!Enabled() || isReadOnly()) return;
    if (!popup_) BuildPopup();
    for (int i = 0; i < 7; ++i) {
        auto* label = popup_->findChild<QLabel*>(QStringLiteral("weekday%1").arg(i));
        const QString name = toQString(weekdayNames_[i]);
        label->setText(name.left(3));
        label->setToolTip(name);
    }
    const auto date = ParseDate(EditText());
    calendar_->setSelectedDate(date ? kDayZero.addDays(static_cast<qint64>(date->days)) : QDate::currentDate());
    popup_->adjustSize();
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    calendar_->setFocus();
}

void TDateEditPlus::Pick(const QDate& date)
{
    popup_->hide();
    SetDate(static_cast<double>(kDayZero.daysTo(date)));
}

void TDateEditPlus::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) || event->key() == Qt::Key_F4) {
        Dispatch([this] { DropDown(); });
        return;
    }
    if (DateKey(*event)) return;
    TMaskEdit::keyPressEvent(event);
}

bool TDateEditPlus::DateKey(const QKeyEvent& event)
{
    if (isReadOnly() || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return false;
    const QString key = event.text();
    if (event.key() == Qt::Key_Escape) {
        // With a valid date or none, Esc is the form's (a dialog's Cancel).
        if (Text().empty() || HoldsValidDate()) return false;
        SetText(lastValid_);
        return true;
    }
    if (key == QLatin1String("h") || key == QLatin1String("H")) {
        SetDate(Today().days);
        return true;
    }
    if (key == QLatin1String("+") || key == QLatin1String("-")) {
        CompleteYear();
        const auto date = ParseDate(EditText());
        if (date) SetDate(date->days + (key == QLatin1String("+") ? 1 : -1) + timeOfDay_);
        return true;  // never a character of a date: taken even when there is no date to move
    }
    return false;
}

void TDateEditPlus::CompleteYear()
{
    if (const auto full = CompleteTwoDigitYear(EditText(), Today())) SetText(*full);
}

void TDateEditPlus::Leaving() { CompleteYear(); }

void TDateEditPlus::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "ValidDateColor") {
        SetValidDateColor(ReadColor(value, ctx));
    } else if (name == "SaveTime") {
        SetSaveTime(ctx.Bool(value));
    } else if (name == "NomeSemana") {
        SetNomeSemana(ctx.Texts(value));
    } else if (name == "ButtonBitmap") {
        SetButtonBitmap(ctx.Text(value));
    } else {
        TMaskEdit::ReadProperty(name, value, ctx);
    }
}

}  // namespace pf
