#!/usr/bin/python3
"""Reads an XLSX workbook with openpyxl and prints it as JSON, for the tests of the XLSX export.

    read_xlsx.py FILE

Each sheet: its name, frozen cell, autofilter range and rows; each cell as [type, value, cached],
where type is "s" (text), "n" (number), "d" (date), "f" (formula) or null for an empty cell,
value the cell's value (a date as yyyy-mm-dd, a formula as its text) and cached the value stored
with a formula (what a reader that does not calculate shows), else null.
"""
import datetime
import json
import sys

import openpyxl


def cell(c, cached):
    v = c.value
    if v is None:
        return [None, None, None]
    if c.data_type == "f":
        return ["f", v, cached.value]
    if isinstance(v, datetime.datetime):
        return ["d", v.date().isoformat(), None]
    if isinstance(v, (int, float)):
        return ["n", v, None]
    return ["s", v, None]


def main():
    path = sys.argv[1]
    formulas = openpyxl.load_workbook(path)
    values = openpyxl.load_workbook(path, data_only=True)
    out = []
    for ws in formulas.worksheets:
        vs = values[ws.title]
        rows = [[cell(c, vs.cell(row=c.row, column=c.column)) for c in row] for row in ws.iter_rows()]
        out.append({"name": ws.title, "frozen": ws.freeze_panes, "filter": ws.auto_filter.ref, "rows": rows})
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
