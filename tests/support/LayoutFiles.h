#pragma once
// Layout files written for a test.
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace dgx::test {

// Writes a layout file for a test and gives its path; files live as long as the program.
inline std::string WriteLayout(const std::string& fileName, const std::string& json)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromStdString(fileName));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    f.write(json.data(), static_cast<qint64>(json.size()));
    return path.toStdString();
}

// The same under a name of its own.
inline std::string WriteLayout(const std::string& json)
{
    static int count = 0;
    return WriteLayout("layout" + std::to_string(++count) + ".json", json);
}

}  // namespace dgx::test
