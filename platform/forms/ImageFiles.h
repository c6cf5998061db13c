#pragma once
#include "core/Api.h"

#include <QPixmap>

#include <string>

namespace pf {

// The image of a file or a Qt resource (":/..."); a null pixmap when it cannot be read. The
// same few glyphs are read on every opening of a screen: each is decoded once per version of
// its file (a file by modification time, size and inode, a resource by its bytes), and the
// same image comes back, with the same cache key, until the file changes. Decoded at every
// opening (and so cut into glyphs anew), the screen took 11.75 M instructions an opening
// against 10.67 M (callgrind, bench_screen_open).
PF_API QPixmap ReadImage(const std::string& path);

}  // namespace pf
