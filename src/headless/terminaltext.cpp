#include "headless/terminaltext.h"

namespace {

void appendByte(QString &text, unsigned byte)
{
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    text += u"\\x";
    text += QChar(kHex[(byte >> 4) & 0xF]);
    text += QChar(kHex[byte & 0xF]);
}

} // namespace

QString terminalText(QStringView name)
{
    QString text;
    text.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const char16_t unit = c.unicode();
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            // A character beyond the first plane; its second half may look like an escape.
            text += c;
            text += name[++i];
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            appendByte(text, unit - 0xDC00);
        } else if (unit < 0x20 || unit == 0x7F) {
            appendByte(text, unit);
        } else if (unit >= 0x80 && unit <= 0x9F) {
            // A control character of the second range is two bytes in UTF-8.
            appendByte(text, 0xC0 | (unit >> 6));
            appendByte(text, 0x80 | (unit & 0x3F));
        } else if (unit == u'\\') {
            text += u"\\\\";
        } else {
            text += c;
        }
    }
    return text;
}
