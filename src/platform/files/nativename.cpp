#include "platform/files/pathname.h"

#include <algorithm>

namespace platform {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

bool isByteEscape(char16_t u)
{
    return u >= 0xDC80 && u <= 0xDCFF;
}

// The length of the valid UTF-8 sequence that starts at `at`, 0 when none starts there.
// Follows the well-formed table of the Unicode standard: no overlong forms, no surrogates,
// nothing above U+10FFFF.
qsizetype validSequence(const unsigned char *p, qsizetype at, qsizetype size, char32_t *code)
{
    const unsigned char lead = p[at];
    qsizetype length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (size - at < length)
        return 0;
    if (p[at + 1] < low || p[at + 1] > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (!isContinuation(p[at + i]))
            return 0;
    }
    char32_t c = lead & (0x7F >> length);
    for (qsizetype i = 1; i < length; ++i)
        c = (c << 6) | (p[at + i] & 0x3F);
    *code = c;
    return length;
}

} // namespace

KernelName::KernelName(QStringView text)
{
    const qsizetype size = text.size();
    if (size < qsizetype(sizeof m_small)) {
        // Narrowed while told, in one pass without a branch: plain ASCII without a NUL.
        const char16_t *units = text.utf16();
        char16_t all = 0;
        char16_t lowest = 0xFFFF;
        for (qsizetype i = 0; i < size; ++i) {
            all |= units[i];
            lowest = std::min(lowest, units[i]);
            m_small[i] = char(units[i]);
        }
        if (all < 0x80 && lowest != 0) {
            m_small[size] = '\0';
            m_size = size;
            return;
        }
    }
    m_large = nativePath(text);
    m_small[0] = '\0';
}

QByteArray nativePath(QStringView path)
{
    const char16_t *units = path.utf16();
    const qsizetype size = path.size();

    // Nearly every name is ASCII: one pass to tell, one to narrow.
    char16_t all = 0;
    for (qsizetype i = 0; i < size; ++i)
        all |= units[i];
    if (all < 0x80) {
        QByteArray out(size, Qt::Uninitialized);
        char *dst = out.data();
        for (qsizetype i = 0; i < size; ++i)
            dst[i] = char(units[i]);
        return out;
    }

    QByteArray out;
    out.reserve(size * 3);
    auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = units[i];
        if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            put(QChar::surrogateToUcs4(u, units[i + 1]));
            ++i;
        } else if (isByteEscape(u)) {
            out += char(u - kEscapeBase);
        } else if (QChar::isSurrogate(u)) {
            put(kReplacement);
        } else {
            put(u);
        }
    }
    return out;
}

QString fromNativePath(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();

    qsizetype ascii = 0;
    while (ascii < size && p[ascii] < 0x80)
        ++ascii;
    if (ascii == size)
        return QString::fromLatin1(bytes.data(), size);

    QString out(size, Qt::Uninitialized); // never more units than bytes
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    qsizetype n = 0;
    for (qsizetype i = 0; i < ascii; ++i)
        dst[n++] = p[i];
    for (qsizetype i = ascii; i < size;) {
        if (p[i] < 0x80) {
            dst[n++] = p[i++];
            continue;
        }
        char32_t code = 0;
        const qsizetype length = validSequence(p, i, size, &code);
        if (length == 0) {
            // Each byte of an invalid sequence on its own: every byte after the lead of a
            // broken sequence is a continuation byte, which starts nothing valid either.
            dst[n++] = char16_t(kEscapeBase + p[i++]);
        } else if (code >= 0x10000) {
            dst[n++] = QChar::highSurrogate(code);
            dst[n++] = QChar::lowSurrogate(code);
            i += length;
        } else {
            dst[n++] = char16_t(code);
            i += length;
        }
    }
    out.truncate(n);
    return out;
}

namespace {

// The position of the first byte escape from `from` on, -1 when there is none. A unit in
// U+DC80..U+DCFF that follows a high surrogate is half of a character (U+1F480 is D83D DC80),
// not an escape.
qsizetype nextEscape(QStringView name, qsizetype from)
{
    for (qsizetype i = from; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        if (isByteEscape(u) && (i == 0 || !QChar::isHighSurrogate(name[i - 1].unicode())))
            return i;
    }
    return -1;
}

} // namespace

bool hasByteEscapes(QStringView name)
{
    return nextEscape(name, 0) >= 0;
}

QString displayName(QStringView name)
{
    QString shown = name.toString();
    for (qsizetype i = nextEscape(name, 0); i >= 0; i = nextEscape(name, i + 1))
        shown[i] = QChar(kReplacement);
    return shown;
}

} // namespace platform
