#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QString>

#include <map>
#include <mutex>
#include <string>

namespace pf {

// What was made from a file (a parse, a checked definition), kept per path and made anew only
// when the file's modification time or size differ from those it was made from. For files that
// are read on every opening of a screen and seldom change; each use says what keeping saves.
// A file changed in the last seconds is not kept: the file system stamps times in coarse ticks,
// so a rewrite of the same size within one tick would look unchanged.
template <class T>
class FileCache {
public:
    // make(path) reads the file; what it throws reaches the caller and nothing is kept.
    template <class Make>
    T Get(const std::string& path, Make make)
    {
        const QFileInfo info(QString::fromStdString(path));
        if (!info.exists()) return make(path);  // for the reader's own message
        const Stamp stamp{info.lastModified().toMSecsSinceEpoch(), info.size()};
        {
            const std::lock_guard lock(guard_);
            const auto it = kept_.find(path);
            if (it != kept_.end() && it->second.stamp == stamp) return it->second.value;
        }
        T value = make(path);
        const std::lock_guard lock(guard_);
        if (stamp.modified < QDateTime::currentMSecsSinceEpoch() - kSettledMs)
            kept_.insert_or_assign(path, Entry{stamp, value});
        else
            kept_.erase(path);
        return value;
    }

private:
    static constexpr qint64 kSettledMs = 2000;
    struct Stamp {
        qint64 modified = 0;
        qint64 size = -1;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp stamp;
        T value;
    };
    std::mutex guard_;
    std::map<std::string, Entry> kept_;
};

}  // namespace pf
