/*
 * Creates a temporary file beside the target and renames it over the target on request. The
 * constructor leaves the file empty and closed, callers fill it through Path, and Keep does the
 * rename; without a successful Keep the destructor deletes it. Failures go through Fail, which
 * builds the message.
 */
#include "reportkit/TargetFile.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdlib.h>
#include <unistd.h>

namespace pf {
namespace {

// Reads errno, so call it straight after the failed call, before another one can overwrite it.
std::string systemError() { return fromQStringLossy(QString::fromLocal8Bit(std::strerror(errno))); }

}  // namespace

TargetFile::TargetFile(std::string target, std::string failure, std::string advice)
    : target_(std::move(target)), failure_(std::move(failure)), advice_(std::move(advice))
{
    const QFileInfo info(toQString(target_));
    // Hidden, and named after the target, so that whoever finds one left by a crash knows it.
    std::string name =
        QFile::encodeName(info.absoluteDir().filePath(QStringLiteral(".") + info.fileName())).toStdString() + ".XXXXXX";
    // mkstemp overwrites the six X's in place, so name holds the real file name afterwards.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) Fail(systemError());
    ::close(fd);
    temp_ = std::move(name);
}

TargetFile::~TargetFile()
{
    if (!kept_) std::remove(temp_.c_str());
}

void TargetFile::Keep()
{
    const QByteArray target = QFile::encodeName(QFileInfo(toQString(target_)).absoluteFilePath());
    if (std::rename(temp_.c_str(), target.constData()) != 0) Fail(systemError());
    // Set after the rename has succeeded, so that a failed one leaves the removal to the
    // destructor.
    kept_ = true;
}

void TargetFile::Fail(const std::string& why) const
{
    throw Exception(failure_ + "'" + target_ + "': " + why + "." + (advice_.empty() ? "" : " " + advice_));
}

}  // namespace pf
