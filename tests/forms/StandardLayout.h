/*
 * Supplies form tests with one fixed JSON description of a screen, returned as a pointer to a
 * string literal. Controls nest through "children" arrays, and the positions and tab order inside
 * a group box start afresh there: edtG1 at Top 21 lies in a box that begins at Top 76. The list
 * order and the tab order differ on purpose in one box, where edtG2 is listed first with TabOrder
 * 1 and edtG1 follows with 0.
 */
#pragma once
#include <string>

namespace forms_test {

// A small screen with the kinds of controls a criteria screen has: edits in and out of group
// boxes, a disabled one, one that is no tab stop, a flat button and two radios.
inline const char* StandardLayout()
{
    // The raw literal ends at the first closing parenthesis that is followed directly by a double
    // quote, so no JSON text may end in a parenthesis: a caption such as "Valor (R$)" would cut
    // the layout short. The pointer stays valid for the whole program and is not to be freed.
    return R"({
  "object": "frmTeste", "Caption": "Devolução", "BorderStyle": "bsSingle",
  "ClientWidth": 399, "ClientHeight": 260, "Left": 335, "Top": 246, "OnShow": "Show",
  "children": [
    {"object": "medA", "class": "TMaskEdit", "Left": 57, "Top": 48, "Width": 42, "Height": 21,
     "EditMask": "9999;0; ", "MaxLength": 4, "Color": "clInfoBk", "TabOrder": 0,
     "OnExit": "Exit", "OnChange": "Change"},
    {"object": "edtDisabled", "class": "TEdit", "Left": 137, "Top": 48, "Width": 240, "Height": 21,
     "Enabled": false, "Color": "clInactiveCaptionText", "TabOrder": 1},
    {"object": "grb", "class": "TGroupBox", "Caption": "Nr. Orçamento", "Left": 6, "Top": 76,
     "Width": 190, "Height": 74, "TabOrder": 2,
     "Font": {"Name": "MS Sans Serif", "Height": -11, "Color": "clWindowText",
              "Charset": "DEFAULT_CHARSET", "Style": ["fsBold"]},
     "children": [
       {"object": "lblDe", "class": "TLabel", "Caption": "de", "Left": 6, "Top": 24, "Width": 15, "Height": 13},
       {"object": "edtG2", "class": "TEdit", "Left": 29, "Top": 45, "Width": 116, "Height": 21,
        "TabOrder": 1, "OnExit": "Exit", "ParentFont": false,
        "Font": {"Name": "MS Sans Serif", "Height": -11, "Style": []}},
       {"object": "edtG1", "class": "TEdit", "Left": 29, "Top": 21, "Width": 116, "Height": 21,
        "TabOrder": 0, "OnExit": "Exit"}
     ]},
    {"object": "edtB", "class": "TEdit", "Left": 202, "Top": 90, "Width": 100, "Height": 21,
     "TabOrder": 3, "OnExit": "Exit", "OnChange": "Change"},
    {"object": "edtNoStop", "class": "TEdit", "Left": 202, "Top": 120, "Width": 100, "Height": 21,
     "TabStop": false, "TabOrder": 4, "OnExit": "Exit"},
    {"object": "sbt", "class": "TSpeedButton", "Left": 310, "Top": 90, "Width": 25, "Height": 25,
     "Flat": true, "Hint": "Pesquisar", "ShowHint": true, "ParentShowHint": false, "OnClick": "Click"},
    {"object": "grbR", "class": "TGroupBox", "Caption": "Cliente", "Left": 6, "Top": 152,
     "Width": 190, "Height": 74, "TabOrder": 6,
     "children": [
       {"object": "rdbT", "class": "TRadioButton", "Caption": "Todos", "Left": 6, "Top": 24,
        "Width": 113, "Height": 17, "Checked": true, "TabStop": true, "TabOrder": 0, "OnClick": "Click"},
       {"object": "rdbL", "class": "TRadioButton", "Caption": "Lista", "Left": 6, "Top": 48,
        "Width": 113, "Height": 17, "TabOrder": 1, "OnClick": "Click", "OnKeyDown": "KeyDown"}
     ]}
  ]
})";
}

}  // namespace forms_test
