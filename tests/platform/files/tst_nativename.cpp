#include "platform/files/pathname.h"

#include <QTest>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// The escape that carries one byte which is not part of valid UTF-8.
QString esc(unsigned char byte)
{
    return QString(QChar(char16_t(0xDC00 + byte)));
}

// The stack's conversion of a name gives what nativePath() gives, and the kernel reads it up to
// its first NUL.
void sameAsOnTheHeap(const QString &text, const QByteArray &bytes)
{
    const KernelName name(text);
    QCOMPARE(name.view(), QByteArrayView(bytes));
    const qsizetype nul = bytes.indexOf('\0');
    QCOMPARE(QByteArray(name.get()), nul < 0 ? bytes : bytes.left(nul));
}

} // namespace

class TestNativeName : public QObject
{
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
    void everyByteStringComesBack();
    void textsEncodeAsUtf8_data();
    void textsEncodeAsUtf8();
    void displayShowsEscapesAsTheReplacementMark_data();
    void displayShowsEscapesAsTheReplacementMark();
};

void TestNativeName::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    auto row = [](const char *name, const QByteArray &bytes, const QString &text) {
        QTest::newRow(name) << bytes << text;
    };
    row("empty", QByteArray(), QString());
    row("ascii", "IMG_0001.JPG"_ba, u"IMG_0001.JPG"_s);
    row("two-byte letter", "caf\xc3\xa9.jpg"_ba, u"caf\u00e9.jpg"_s);
    row("four-byte emoji is a surrogate pair", "\xf0\x9f\x93\xb7.jpg"_ba, u"\U0001F4F7.jpg"_s);
    row("emoji whose low half lies in the escape range", "\xf0\x9f\x92\x80"_ba, u"\U0001F480"_s);
    row("latin-1 byte is escaped", "caf\xe9.jpg"_ba, u"caf"_s + esc(0xe9) + u".jpg"_s);
    row("0xFF is escaped", "\xff"_ba, esc(0xff));
    row("lone continuation byte", "a\x80z"_ba, u"a"_s + esc(0x80) + u"z"_s);
    row("overlong slash", "\xc0\xaf"_ba, esc(0xc0) + esc(0xaf));
    row("overlong three-byte form", "\xe0\x80\xaf"_ba, esc(0xe0) + esc(0x80) + esc(0xaf));
    row("encoded surrogate", "\xed\xa0\x80"_ba, esc(0xed) + esc(0xa0) + esc(0x80));
    row("above U+10FFFF", "\xf4\x90\x80\x80"_ba, esc(0xf4) + esc(0x90) + esc(0x80) + esc(0x80));
    row("truncated at the end", "x\xe2\x82"_ba, u"x"_s + esc(0xe2) + esc(0x82));
    row("truncated before ascii", "\xe2\x82z"_ba, esc(0xe2) + esc(0x82) + u"z"_s);
    row("broken lead before a valid letter", "\xc3\xc3\xa9"_ba, esc(0xc3) + u"\u00e9"_s);
}

void TestNativeName::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(fromNativePath(bytes), text);
    QCOMPARE(nativePath(text), bytes);
    sameAsOnTheHeap(text, bytes);
}

// Every one- and two-byte string, and every three-byte string that starts with a lead byte,
// comes back unchanged; so does the decoded text.
void TestNativeName::everyByteStringComesBack()
{
    QByteArray bytes;
    auto check = [&bytes] {
        const QString text = fromNativePath(bytes);
        if (nativePath(text) != bytes)
            QFAIL(qPrintable(u"bytes "_s + QString::fromLatin1(bytes.toHex(' '))));
        if (fromNativePath(nativePath(text)) != text)
            QFAIL(qPrintable(u"text of "_s + QString::fromLatin1(bytes.toHex(' '))));
    };
    for (int a = 0; a < 256; ++a) {
        bytes = QByteArray(1, char(a));
        check();
        for (int b = 0; b < 256; ++b) {
            bytes = QByteArray(1, char(a)) + char(b);
            check();
            if (a < 0xc0)
                continue;
            for (int c = 0x70; c < 0xc8; ++c) {
                bytes = QByteArray(1, char(a)) + char(b) + char(c);
                check();
            }
        }
    }
}

void TestNativeName::textsEncodeAsUtf8_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("ascii") << u"Holiday001.jpg"_s << "Holiday001.jpg"_ba;
    QTest::newRow("letters of every width")
        << u"\u00e9\u20ac\U0001F4F7"_s << "\xc3\xa9\xe2\x82\xac\xf0\x9f\x93\xb7"_ba;
    QTest::newRow("escape beside the base name")
        << u"Holiday001.j"_s + esc(0xe9) + u"g"_s << "Holiday001.j\xe9g"_ba;
    // No name read from the disk holds these; they must still not turn into another byte.
    QTest::newRow("lone high surrogate") << QString(QChar(char16_t(0xd800))) << "\xef\xbf\xbd"_ba;
    QTest::newRow("surrogate below the escape range")
        << QString(QChar(char16_t(0xdc41))) << "\xef\xbf\xbd"_ba;
    // The stack's conversion ends at these.
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("a NUL") << QString(u"a\0b"_s) << QByteArray("a\0b", 3);
    QTest::newRow("255 letters") << QString(255, u'x') << QByteArray(255, 'x');
    QTest::newRow("256 letters") << QString(256, u'x') << QByteArray(256, 'x');
}

void TestNativeName::textsEncodeAsUtf8()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(nativePath(text), bytes);
    sameAsOnTheHeap(text, bytes);
}

void TestNativeName::displayShowsEscapesAsTheReplacementMark_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("escaped");

    QTest::newRow("plain name") << u"caf\u00e9.jpg"_s << u"caf\u00e9.jpg"_s << false;
    QTest::newRow("escaped byte") << u"caf"_s + esc(0xe9) + u".jpg"_s << u"caf\uFFFD.jpg"_s << true;
    QTest::newRow("each escape its own mark") << esc(0xc0) + esc(0xaf) << u"\uFFFD\uFFFD"_s << true;
    QTest::newRow("emoji whose low half lies in the escape range")
        << u"\U0001F480.jpg"_s << u"\U0001F480.jpg"_s << false;
}

void TestNativeName::displayShowsEscapesAsTheReplacementMark()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(bool, escaped);
    QCOMPARE(displayName(name), shown);
    QCOMPARE(hasByteEscapes(name), escaped);
}

QTEST_APPLESS_MAIN(TestNativeName)
#include "tst_nativename.moc"
