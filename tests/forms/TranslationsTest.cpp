// Qt's own dialogs speak the screens' language once the translations are loaded.
#include "GuiTest.h"
#include "forms/Translations.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>

#include <gtest/gtest.h>

namespace {

// Loads the translations before each test body, so a dialog built in a test already finds them.
class TranslationsTest : public dgx::test::GuiTest {
protected:
    void SetUp() override
    {
        dgx::test::GuiTest::SetUp();
        // Static, so the loading happens once per process and later tests check the same result
        // again. An empty text means success; with any other text the assertion below stops the
        // test before its body.
        static const std::string problem = pf::LoadQtTranslations();
        ASSERT_EQ(problem, "");
    }

    // Every text a person reads on the dialog: labels, group titles and buttons.
    static QStringList TextsOf(const QWidget& dialog)
    {
        QStringList texts;
        for (const QLabel* l : dialog.findChildren<QLabel*>()) texts << l->text();
        for (const QGroupBox* g : dialog.findChildren<QGroupBox*>()) texts << g->title();
        for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) texts << b->text();
        // Labels and buttons without text would only clutter the trace of a failure.
        texts.removeAll(QString());
        return texts;
    }
};

TEST_F(TranslationsTest, TheFileDialogIsInPortuguese)
{
    QFileDialog dialog(nullptr, QString(), QDir::tempPath());
    // A native dialog would have no Qt child widgets for TextsOf to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Save mode gives the accept button the text "&Salvar" looked for below.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    const QStringList texts = TextsOf(dialog);
    SCOPED_TRACE(texts.join(QStringLiteral(" | ")).toStdString());
    for (const char* english : {"Look in:", "File &name:", "Files of type:", "&Save", "Cancel"})
        EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << english;
    for (const char* portuguese : {"Procurar em:", "&Nome do arquivo:", "&Salvar", "Cancelar"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(portuguese))) << portuguese;
}

TEST_F(TranslationsTest, ThePrintDialogIsInPortuguese)
{
    QPrinter printer;
    QPrintDialog dialog(&printer);
    dialog.show();
    const QStringList texts = TextsOf(dialog);
    SCOPED_TRACE(texts.join(QStringLiteral(" | ")).toStdString());
    // "&Properties" has no partner in the Portuguese list, so only the absence of its English text
    // is checked.
    for (const char* english : {"Printer", "&Properties", "&Print", "Cancel"})
        EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << english;
    for (const char* portuguese : {"Impressora", "&Imprimir", "Cancelar"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(portuguese))) << portuguese;
}

}  // namespace
