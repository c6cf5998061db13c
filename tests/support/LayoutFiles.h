#pragma once
// Layout files written for a test, and what reading them refuses.
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "components/Layout.h"

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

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

// Why the layout files were refused, in UTF-8; empty when they were read.
inline std::string LayoutRefusal(pf::TComponent& root, const std::vector<std::string>& paths)
{
    try {
        pf::LoadLayouts(root, paths);
    } catch (const pf::Exception& e) {
        return pf::toUtf8(e.message());
    }
    return {};
}

}  // namespace dgx::test
