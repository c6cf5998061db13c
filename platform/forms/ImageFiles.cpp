#include "forms/ImageFiles.h"

#include "core/Cp1252.h"

#include <QDateTime>
#include <QHash>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QResource>

#include <sys/stat.h>

#include <map>
#include <mutex>

namespace pf {
namespace {

// What tells one version of the file from another. Cheap on purpose: Qt's own file dates go
// through local-time conversions that cost more than the lookup saves.
struct Version {
    bool known = false;
    qint64 modifiedNs = 0;
    qint64 size = -1;
    quint64 node = 0;
    size_t bytesHash = 0;
    bool operator==(const Version&) const = default;
};

// A file changed in the last seconds may change again within the same tick of the file
// system's clock without its stamp showing it: such a file is read every time.
constexpr qint64 kSettledNs = 2'000'000'000;

Version versionOf(const std::string& path)
{
    Version v;
    if (path.rfind(":", 0) == 0) {
        const QResource r(toQString(path));
        if (!r.isValid() || r.data() == nullptr) return v;
        v.known = true;
        v.size = r.size();
        v.bytesHash = qHashBits(r.data(), static_cast<size_t>(r.size()), static_cast<size_t>(r.compressionAlgorithm()));
        return v;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return v;
    const qint64 modified = static_cast<qint64>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    if (modified > QDateTime::currentMSecsSinceEpoch() * 1'000'000 - kSettledNs) return v;
    v.known = true;
    v.modifiedNs = modified;
    v.size = static_cast<qint64>(st.st_size);
    v.node = static_cast<quint64>(st.st_ino);
    return v;
}

// A picture in a format Qt decodes itself (PNG, BMP, ...), named by its suffix: read without
// asking every image plugin installed whether it knows the bytes, which loads them all and what
// they stand on (Qt's JPEG, GIF, ICO and SVG readers) at the opening of the first screen.
bool decodeByName(const QString& path, QImage& decoded)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix.isEmpty()) return false;
    QImageReader reader(path, suffix);
    reader.setAutoDetectImageFormat(false);
    return reader.read(&decoded);
}

}  // namespace

QPixmap ReadImage(const std::string& path)
{
    static std::mutex guard;
    // Never destroyed: pixmaps must not outlive the application object, and static destruction
    // comes after it.
    static auto& read = *new std::map<std::string, std::pair<Version, QPixmap>>;
    const Version version = versionOf(path);
    if (version.known) {
        const std::lock_guard lock(guard);
        const auto it = read.find(path);
        if (it != read.end() && it->second.first == version) return it->second.second;
    }
    // Decoded here, not through QPixmap::load: Qt's own pixmap cache tells versions apart by
    // the second and would give back the picture a rewrite within that second replaced.
    QImage decoded;
    if (!decodeByName(toQString(path), decoded) && !decoded.load(toQString(path))) return QPixmap();
    const QPixmap image = QPixmap::fromImage(std::move(decoded));
    const std::lock_guard lock(guard);
    if (version.known) read.insert_or_assign(path, std::make_pair(version, image));
    else read.erase(path);
    return image;
}

}  // namespace pf
