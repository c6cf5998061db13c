#pragma once
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace utils_test {

// Writes a layout file for one test and gives its path; files live as long as the program.
inline std::string WriteLayout(const char* json)
{
    static QTemporaryDir dir;
    static int count = 0;
    const QString path = dir.filePath(QStringLiteral("layout%1.json").arg(++count));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    f.write(json);
    return path.toStdString();
}

}  // namespace utils_test
