#include "core/Cp1252.h"

#include <QList>
#include <QString>

#include <array>

namespace pf {
namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five undefined bytes.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool isAscii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// The Windows-1252 byte of a code point, or -1 when it has none.
int byteFor(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] != 0 && kHigh[i] == cp) return static_cast<int>(0x80 + i);
    return -1;
}

}  // namespace

bool isCp1252(char32_t cp) { return byteFor(cp) >= 0; }

std::string toUtf8(std::string_view in)
{
    if (isAscii(in)) return std::string(in);
    std::string out;
    out.reserve(in.size() * 2);
    for (unsigned char c : in) {
        char32_t cp = c;
        if (c >= 0x80 && c < 0xA0) cp = kHigh[c - 0x80] ? kHigh[c - 0x80] : 0xFFFD;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Every Windows-1252 byte is one UTF-16 unit: the text is written straight into the QString,
// with no UTF-8 in between (widgets take and give texts all the time).
QString toQString(std::string_view cp1252)
{
    QString out(static_cast<qsizetype>(cp1252.size()), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (unsigned char c : cp1252) {
        char16_t u = c;
        if (c >= 0x80 && c < 0xA0) u = kHigh[c - 0x80] ? kHigh[c - 0x80] : char16_t(0xFFFD);
        *to++ = u;
    }
    return out;
}

std::optional<std::string> fromUtf8(std::string_view utf8)
{
    if (isAscii(utf8)) return std::string(utf8);
    // Qt's decoder gives U+FFFD for a malformed sequence, and Windows-1252 has no U+FFFD: bad
    // UTF-8 fails as a character Windows-1252 lacks does. (iconv would need its module loaded,
    // a quarter of a millisecond of every process's start.)
    return fromQString(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string fromUtf8Lossy(std::string_view utf8)
{
    if (isAscii(utf8)) return std::string(utf8);
    return fromQStringLossy(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

// Every character Windows-1252 holds is a single UTF-16 unit (none needs a surrogate pair),
// so a text converts unit by unit.
std::optional<std::string> fromQString(const QString& text)
{
    std::string out(static_cast<std::size_t>(text.size()), '\0');
    const QChar* from = text.constData();
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int b = byteFor(from[i].unicode());
        if (b < 0) return std::nullopt;
        out[i] = static_cast<char>(b);
    }
    return out;
}

std::string fromQStringLossy(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    const QChar* from = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const int b = byteFor(from[i].unicode());
        if (b >= 0) {
            out += static_cast<char>(b);
            continue;
        }
        // A character beyond U+FFFF is one '?', not two.
        if (from[i].isHighSurrogate() && i + 1 < n && from[i + 1].isLowSurrogate()) ++i;
        out += '?';
    }
    return out;
}

}  // namespace pf
