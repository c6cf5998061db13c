// The screen as laid out, checked on the live widgets.
#include "ScreenFixture.h"

#include "forms/Colors.h"

#include <QTest>
#include <QWidget>

namespace dgx::test {
namespace {

// Coordinates count from the named parent, not from the form. For example, medIniNrOrca at 29,21
// lies in grbNrOrca, which is at 6,76 in grbDadosRel, so within grbDadosRel it stands at 35,97.
struct Placed {
    const char* name;
    const char* parent;
    int left, top, width, height;
    const char* accessibleName;  // UTF-8
};

// Every own control in its parent, at its place, with the name a screen reader announces.
const Placed kControls[] = {
    {"lblFilial", "grbDadosRel", 6, 51, 27, 13, "Filial"},
    {"medCdFilial", "grbDadosRel", 57, 48, 42, 21, "Filial"},
    {"btnPesqFili", "grbDadosRel", 107, 48, 21, 21, "Pesquisar filial"},
    {"edtNmFilial", "grbDadosRel", 137, 48, 240, 21, "Nome da filial"},
    {"grbNrOrca", "grbDadosRel", 6, 76, 190, 74, "Nr. Orçamento"},
    {"lblIniNrOrca", "grbNrOrca", 6, 24, 15, 13, "de"},
    {"lblFinNrOrca", "grbNrOrca", 6, 48, 19, 13, "até"},
    {"medIniNrOrca", "grbNrOrca", 29, 21, 116, 21, "Nr. Orçamento de"},
    {"medFinNrOrca", "grbNrOrca", 29, 45, 116, 21, "Nr. Orçamento até"},
    {"grbDtExp", "grbDadosRel", 202, 76, 190, 74, "Data da Expedição"},
    {"lblIniDtExp", "grbDtExp", 6, 24, 15, 13, "de"},
    {"lblFinDtExp", "grbDtExp", 6, 48, 19, 13, "até"},
    {"depIniDtExp", "grbDtExp", 29, 21, 116, 21, "Data da Expedição de"},
    {"depFinDtExp", "grbDtExp", 29, 45, 116, 21, "Data da Expedição até"},
    {"grbCliente", "grbDadosRel", 6, 152, 190, 74, "Cliente"},
    {"rdbTClie", "grbCliente", 6, 24, 113, 17, "Todos"},
    {"rdbLClie", "grbCliente", 6, 48, 113, 17, "Lista"},
    {"sbtPesqClie", "grbCliente", 124, 43, 25, 25, "Pesquisar clientes"},
    {"grbDepartamento", "grbDadosRel", 202, 152, 190, 74, "Departamento"},
    {"rdbTDep", "grbDepartamento", 6, 24, 113, 17, "Todos"},
    {"rdbLDep", "grbDepartamento", 6, 48, 113, 17, "Lista"},
    {"sbtPesqDep", "grbDepartamento", 124, 43, 25, 25, "Pesquisar departamentos"},
};

// Walks the table against the live widgets, then checks the sizes of the containers and the two
// code labels, which the table does not list.
TEST_F(ScreenTest, EveryControlStandsInItsPlace)
{
    // The checks run in a callback that receives the screen. A failing ASSERT inside it returns
    // from the callback only, not from the test body.
    Enter(pf::Variant(), [](TfrmDevGerRel& f) {
        EXPECT_EQ(U(f.Caption()), "Devolução");
        EXPECT_EQ(f.ClientWidth(), 399);
        EXPECT_EQ(f.ClientHeight(), 260);
        EXPECT_EQ(f.BorderStyle(), pf::TFormBorderStyle::bsSingle);
        // Qt keeps a window from being resized when its minimum and maximum sizes are equal.
        EXPECT_EQ(f.Widget()->minimumSize(), f.Widget()->maximumSize()) << "not resizable";
        for (const auto& p : kControls) {
            SCOPED_TRACE(p.name);
            auto* c = f.FindAs<pf::TControl>(p.name);
            ASSERT_NE(c, nullptr);
            ASSERT_NE(c->Parent(), nullptr);
            EXPECT_EQ(c->Parent()->Name(), p.parent);
            // Qt measures geometry from the parent widget, so the coordinates below mean what the
            // table says only if the component parent and the widget parent agree.
            EXPECT_EQ(c->Widget()->parentWidget(), c->Parent()->Widget());
            if (dynamic_cast<pf::TLabel*>(c)) {
                // A label may grow to show its caption whole in this machine's font.
                EXPECT_EQ(c->Widget()->pos(), QPoint(p.left, p.top));
                EXPECT_GE(c->Width(), p.width);
                EXPECT_GE(c->Height(), p.height);
            } else {
                EXPECT_EQ(c->Widget()->geometry(), QRect(p.left, p.top, p.width, p.height));
            }
            EXPECT_EQ(c->Widget()->accessibleName().toStdString(), p.accessibleName);
            // The component's own name is exposed as the accessible description, apart from the
            // name that is announced: btnPesqFili is announced as "Pesquisar filial" and described
            // as "btnPesqFili".
            EXPECT_EQ(c->Widget()->accessibleDescription().toStdString(), p.name);
        }
        // Only sizes are checked for these containers. The separator and panRelat are 395 wide, 4
        // less than the client width of 399.
        EXPECT_EQ(f.FindAs<pf::TControl>("grbDadosRel")->Width(), 399);
        EXPECT_EQ(f.FindAs<pf::TControl>("grbDadosRel")->Height(), 233);
        EXPECT_EQ(f.FindAs<pf::TControl>("panMenu")->Width(), 399);
        EXPECT_EQ(f.FindAs<pf::TControl>("bvlSeparator")->Width(), 395);
        EXPECT_EQ(f.FindAs<pf::TControl>("panRelat")->Width(), 395);
        EXPECT_EQ(f.FindAs<pf::TLabel>("lblCodTela")->Caption(), "DGX51200");
        for (const char* code : {"lblCodTela", "lblCodRel"}) {
            auto* label = f.FindAs<pf::TLabel>(code);
            // Measures the text the widget really shows, in its own font, so the check holds
            // whatever font this machine substitutes. A fixed pixel width would not.
            EXPECT_GE(label->Width(), label->Widget()->fontMetrics().horizontalAdvance(label->Widget()->property("text").toString()))
                << code << " shows its code whole";
        }
        EXPECT_EQ(f.FindAs<pf::TLabel>("lblCodRel")->Caption(), "DGX512");
    });
}

// Checks the state in which the screen opens, before the user touches anything. Several of these
// values depend on each other, such as a mask and its length limit, or a checked radio and the
// search button beside it.
TEST_F(ScreenTest, ControlsCarryTheirMasksLimitsColoursFontsAndStates)
{
    Enter(pf::Variant(), [](TfrmDevGerRel& f) {
        // In the VCL mask format the parts are separated by semicolons: four optional digits, 0
        // for leaving literal characters out of the text, and a space as the blank. The four
        // positions agree with the MaxLength of 4 below.
        EXPECT_EQ(f.medCdFilial->EditMask(), "9999;0; ");
        EXPECT_EQ(f.medCdFilial->MaxLength(), 4);
        EXPECT_EQ(f.medCdFilial->Color(), pf::clInfoBk);
        for (pf::TMaskEdit* budget : {f.medIniNrOrca, f.medFinNrOrca}) {
            // Ten optional characters of any kind, matching the MaxLength of 10. The mask does not
            // change case; the upper case comes from CharCase.
            EXPECT_EQ(budget->EditMask(), "cccccccccc;0; ");
            EXPECT_EQ(budget->MaxLength(), 10);
            EXPECT_EQ(budget->CharCase(), pf::TEditCharCase::ecUpperCase);
            // These edits sit in grbNrOrca, whose font is bold, so this shows that they keep a
            // font of their own while the labels beside them take the group's.
            EXPECT_FALSE(budget->Font().Style.Contains(pf::fsBold));
        }
        // The branch name is display only: a disabled edit cannot take the focus, which also keeps
        // it out of the tab order.
        EXPECT_FALSE(f.edtNmFilial->Enabled());
        EXPECT_FALSE(f.edtNmFilial->CanFocus());
        EXPECT_EQ(f.edtNmFilial->Color(), pf::clInactiveCaptionText);
        // The group font is set on the groups and the branch label; "de" and "até" and the
        // radios take it from their group.
        for (const char* bold : {"lblFilial", "grbNrOrca", "lblIniNrOrca", "rdbTClie", "rdbLDep"})
            EXPECT_TRUE(f.FindAs<pf::TControl>(bold)->Font().Style.Contains(pf::fsBold)) << bold;
        EXPECT_EQ(f.lblFilial->Font().Name, "MS Sans Serif");
        // By the VCL convention a negative height is the character height in pixels without
        // internal leading. At 96 dpi, 8 points give 8 * 96 / 72 = 10.67, rounded to 11.
        EXPECT_EQ(f.lblFilial->Font().Height, -11);
        EXPECT_TRUE(f.rdbTClie->Checked());
        EXPECT_FALSE(f.rdbLClie->Checked());
        EXPECT_TRUE(f.rdbTDep->Checked());
        EXPECT_FALSE(f.sbtPesqClie->Enabled());
        EXPECT_FALSE(f.sbtPesqDep->Enabled());
        // The casts bring the buttons to their common base, since a braced list in a range for
        // needs a single element type.
        for (pf::TSpeedButton* b : {static_cast<pf::TSpeedButton*>(f.sbtPesqClie), static_cast<pf::TSpeedButton*>(f.sbtPesqDep),
                                    static_cast<pf::TSpeedButton*>(f.btnPesqFili)}) {
            EXPECT_EQ(b->Hint(), "Pesquisar");
            EXPECT_EQ(b->NumGlyphs(), 2);
            EXPECT_FALSE(b->ParentShowHint());
        }
        // ParentShowHint is false above, so this value is the button's own and not one taken from
        // its parent.
        EXPECT_TRUE(f.sbtPesqClie->ShowHint());
        // Laid out disabled; the base screen enables them once it has found report DGX512.
        for (const char* b : {"sbtPrint", "sbtReportEdit", "sbtPreview", "sbtConfigImpr", "sbtSalvarComo"})
            EXPECT_TRUE(f.FindAs<pf::TControl>(b)->Enabled()) << b;
        // The same name that ScriptedPeer accepts by default in its open request.
        EXPECT_EQ(f.netDevGerRel->ServerName(), "DGX51200.rdmDevolucao");
        EXPECT_FALSE(f.netDevGerRel->ThrowException());
        EXPECT_EQ(U(f.btnPesqFili->EmptyError()), "Não há filial cadastrada.");
    });
}

TEST_F(ScreenTest, TabVisitsTheCriteriaInOrder)
{
    Enter(pf::Variant(), [](TfrmDevGerRel& f) {
        std::vector<std::string> own;
        // Leaves out the children of panMenu and panRelat itself, so the comparison covers the
        // criteria alone. Parent() is tested first because a control without a parent has no name
        // to compare.
        for (pf::TControl* c : f.TabSequence())
            if (c->Parent() && c->Parent()->Name() != "panMenu" && c->Name() != "panRelat") own.push_back(c->Name());
        EXPECT_EQ(own, (std::vector<std::string>{"medCdFilial", "medIniNrOrca", "medFinNrOrca", "depIniDtExp",
                                                 "depFinDtExp", "rdbTClie", "rdbTDep"}));
    });
}

// Each row holds a pointer to a member of the form, so the test covers two things: that the member
// was bound to a field, and that this field has the declared settings. Size and display width are
// independent: cdsFiliPesqNMFILIAL holds 30 characters and is shown 50 wide.
TEST_F(ScreenTest, PersistentFieldsHaveTheirLabelsWidthsAndVisibility)
{
    struct Field {
        pf::TStringField* TfrmDevGerRel::*member;
        const char* fieldName;
        int size;
        const char* label;  // UTF-8
        int width;
        bool visible;
    };
    const Field fields[] = {
        {&TfrmDevGerRel::cdsVd_FilialCDFILIAL, "CDFILIAL", 4, "CDFILIAL", 4, true},
        {&TfrmDevGerRel::cdsVd_FilialNMFILIAL, "NMFILIAL", 30, "NMFILIAL", 30, true},
        {&TfrmDevGerRel::cdsFiliPesqCDFILIAL, "CDFILIAL", 4, "Código", 4, true},
        {&TfrmDevGerRel::cdsFiliPesqNMFILIAL, "NMFILIAL", 30, "Nome", 50, true},
        {&TfrmDevGerRel::cdsCliePesqIDMARCADO, "IDMARCADO", 1, "IDMARCADO", 3, true},
        {&TfrmDevGerRel::cdsCliePesqNRINSJURCLIE, "NRINSJURCLIE", 20, "Nr. Inscrição", 22, true},
        {&TfrmDevGerRel::cdsCliePesqCDCLIENTE, "CDCLIENTE", 21, "Código", 21, false},
        {&TfrmDevGerRel::cdsCliePesqNMCLIENTE, "NMCLIENTE", 50, "Nome", 55, true},
        {&TfrmDevGerRel::cdsCliePesqIDTPIJURCLIE, "IDTPIJURCLIE", 1, "IDTPIJURCLIE", 1, false},
        {&TfrmDevGerRel::cdsDepPesqIDMARCADO, "IDMARCADO", 1, "IDMARCADO", 3, true},
        {&TfrmDevGerRel::cdsDepPesqCDDEPTO, "CDDEPTO", 3, "Código", 3, true},
        {&TfrmDevGerRel::cdsDepPesqNMDEPTO, "NMDEPTO", 30, "Nome", 30, true},
    };
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        for (const auto& d : fields) {
            SCOPED_TRACE(d.fieldName);
            pf::TStringField* field = f.*d.member;
            // A member that was not bound stays out of the checks below, which would otherwise
            // dereference null.
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->FieldName(), d.fieldName);
            EXPECT_EQ(field->Size(), d.size);
            EXPECT_EQ(U(field->DisplayLabel()), d.label);
            EXPECT_EQ(field->DisplayWidth(), d.width);
            EXPECT_EQ(field->Visible(), d.visible);
        }
        EXPECT_TRUE(f.cdsCliePesqIDMARCADO->FixedChar());
        EXPECT_TRUE(f.cdsDepPesqIDMARCADO->FixedChar());
        // The data sources feed whatever displays the lists, so each must point at its own
        // dataset; a crossed link would not show in the field settings above.
        EXPECT_EQ(f.cdsCliePesqCDCLIENTE->DataSet(), f.cdsCliePesq);
        EXPECT_EQ(f.dtsCliePesq->DataSet(), f.cdsCliePesq);
        EXPECT_EQ(f.dtsDepPesq->DataSet(), f.cdsDepPesq);
        EXPECT_EQ(f.dtsFiliPesq->DataSet(), f.cdsFiliPesq);
        EXPECT_EQ(f.dtsVd_Filial->DataSet(), f.cdsVd_Filial);
    });
}

// Each line has the form key|text, and both views are checked: the raw lines in their order and
// the lookup by key. Keys differ in case without a pattern, "Inf_FiniOrca" beside "inf_IniOrca",
// so callers must spell them exactly as here. The final check asks for "Inf_IniOrca" and must not
// get the text stored under "inf_IniOrca".
TEST_F(ScreenTest, TheMessageTableHoldsTheSeventeenMessagesInOrder)
{
    const std::pair<const char*, const char*> table[] = {
        {"Arq_Rel_Err", "O arquivo contendo a definição do relatório de código '%s' não foi encontrado no diretório '%s'."},
        {"NovoCaption", "Título do relatório"},
        {"NovoPrompt", "Informe o título do relatório:"},
        {"VD_TRAD", "Validando tradução de relatórios"},
        {"Fili_N_Cad", "Filial não cadastrada."},
        {"IniOrca>FiniOrca", "Orçamento inicial da devolução deve ser menor ou igual ao Orçamento final."},
        {"Inf_FiniOrca", "Orçamento final da devolução deve ser informado."},
        {"inf_IniOrca", "Orçamento inicial da devolução deve ser informado."},
        {"DtEvenFin_inf", "Data final da expedição deve ser informada."},
        {"DtEvenIni_inf", "Data inicial da expedição deve ser informada."},
        {"DtIni>DtFin", "Data inicial da expedição deve ser menor ou igual a data final."},
        {"Dt<0", "A data deve ser maior que 30/12/1899."},
        {"CLIENTE", "Cliente"},
        {"DEPARTAMENTO", "Departamento"},
        {"Fili_Inf", "Filial deve ser informada."},
        {"Clie", "Cliente deve ser informado."},
        {"Dpto", "Departamento deve ser informado."},
    };
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        const auto& lines = f.msgPadrao->Messages();
        // Fatal, because the loop runs over lines.size() and would read past the end of the table
        // if there were more lines than entries.
        ASSERT_EQ(lines.size(), std::size(table));
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(U(lines[i]), std::string(table[i].first) + "|" + table[i].second);
            EXPECT_EQ(U(f.msgPadrao->Msg(table[i].first)), table[i].second);
        }
        // Keys are taken exactly: the case decides.
        EXPECT_NE(U(f.msgPadrao->Msg("Inf_IniOrca")), "Orçamento inicial da devolução deve ser informado.");
    });
}

// Sends real key events, so the mask, the length limit and the case conversion act as they do for
// a user. Assigning the text in code would not exercise the keyboard path.
TEST_F(ScreenTest, TypingIsLimitedByTheMasks)
{
    Enter(pf::Variant(), [](TfrmDevGerRel& f) {
        struct Case {
            pf::TMaskEdit* TfrmDevGerRel::*edit;
            const char* typed;
            const char* text;
        };
        // The branch mask drops letters, so "a1b2" leaves "12", and it has no place for a fifth
        // digit. The budget edits take letters, raise them to upper case, and lose the eleventh
        // character.
        const Case cases[] = {
            {&TfrmDevGerRel::medCdFilial, "a1b2", "12"},
            {&TfrmDevGerRel::medCdFilial, "12345", "1234"},
            {&TfrmDevGerRel::medIniNrOrca, "ab12", "AB12"},
            {&TfrmDevGerRel::medIniNrOrca, "12345678901", "1234567890"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            pf::TMaskEdit* edit = f.*c.edit;
            // The cases reuse the same edits, so each must start without the text of the one
            // before.
            edit->SetText("");
            edit->SetFocus();
            edit->Widget()->setFocus();
            // Puts the caret at the start, so the result does not depend on where gaining the
            // focus left it.
            QTest::keyClick(edit->Widget(), Qt::Key_Home);
            QTest::keyClicks(edit->Widget(), c.typed);
            EXPECT_EQ(edit->Text(), c.text);
        }
        // Empties both edits again, so no typed criterion is left behind when the callback
        // returns.
        f.medCdFilial->SetText("");
        f.medIniNrOrca->SetText("");
    });
}

}  // namespace
}  // namespace dgx::test
