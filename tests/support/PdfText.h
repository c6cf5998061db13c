#pragma once
// What a PDF says, read back by a real reader: pdftotext of Debian's poppler-utils.
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

#include <string>

namespace dgx::test {

// pdftotext's reading of a PDF with its layout kept, UTF-8; pages end with a form feed.
inline std::string PdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << path.toStdString() << ": " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput().toStdString();
}

}  // namespace dgx::test
