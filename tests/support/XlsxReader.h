#pragma once
// An XLSX workbook read back by a real reader: openpyxl (Debian's python3-openpyxl) through
// read_xlsx.py beside this file. Needs DGX_SYSTEM_PYTHON and DGX_SOURCE_DIR defined.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dgx::test {

// The sheets of the workbook, each {"name", "frozen", "filter", "rows"} (see read_xlsx.py).
inline QJsonArray ReadXlsx(const std::string& path)
{
    QProcess reader;
    reader.start(QStringLiteral(DGX_SYSTEM_PYTHON),
                 {QStringLiteral(DGX_SOURCE_DIR "/tests/support/read_xlsx.py"), QString::fromStdString(path)});
    EXPECT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString()
                                    << "(the reader needs Debian's python3-openpyxl: tools/deps installs it)";
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
}

// A cell as type and value: "s:001", "n:2", "d:2024-03-05", a formula with the result stored
// with it "f:=SUBTOTAL(9,G2:G5)=10"; an empty cell as "".
inline std::string XlsxCell(const QJsonValue& cell)
{
    const QJsonArray c = cell.toArray();
    if (c[0].isNull()) return "";
    const QString type = c[0].toString();
    QString value = c[1].isDouble() ? QString::number(c[1].toDouble(), 'g', 15) : c[1].toString();
    if (type == QLatin1String("f")) value += QLatin1Char('=') + QString::number(c[2].toDouble(), 'g', 15);
    return (type + QLatin1Char(':') + value).toStdString();
}

// Row r of a sheet's rows, without the empty cells at its end.
inline std::vector<std::string> XlsxRow(const QJsonArray& rows, int r)
{
    std::vector<std::string> out;
    for (const QJsonValue& c : rows[r].toArray()) out.push_back(XlsxCell(c));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

}  // namespace dgx::test
