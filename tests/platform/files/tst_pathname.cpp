#include "platform/files/pathname.h"

#include <QDir>
#include <QTest>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// The absolute form of a relative text: the current folder followed by it.
QString underCurrent(const QString &relative)
{
    QString current = QDir::currentPath();
    if (relative.isEmpty())
        return current;
    return current == u"/" ? QString(u'/' + relative) : QString(current + u'/' + relative);
}

} // namespace

class TestPathName : public QObject
{
    Q_OBJECT

private slots:
    void normalizes_data();
    void normalizes();
    void relativeAgainstCurrentFolder_data();
    void relativeAgainstCurrentFolder();
    void rejects_data();
    void rejects();
    void acceptsTheLongestPathAndName();
    void joins_data();
    void joins();
};

void TestPathName::normalizes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    auto row = [](const char *name, const QString &path, const QString &expected) {
        QTest::newRow(name) << path << expected;
    };
    row("plain path is unchanged", u"/home/ann/pic.jpg"_s, u"/home/ann/pic.jpg"_s);
    row("root stays the root", u"/"_s, u"/"_s);
    row("runs of separators collapse", u"//home///ann//pic.jpg"_s, u"/home/ann/pic.jpg"_s);
    row("dot components drop", u"/home/./ann/./pic.jpg"_s, u"/home/ann/pic.jpg"_s);
    row("final dot component drops with its separator", u"/home/ann/."_s, u"/home/ann"_s);
    row("dot before a trailing separator", u"/home/ann/./"_s, u"/home/ann/"_s);
    row("double dot removes the name before it", u"/home/ann/../bob/x"_s, u"/home/bob/x"_s);
    row("final double dot", u"/home/ann/.."_s, u"/home"_s);
    row("double dot never climbs above the root", u"/../../home/.."_s, u"/"_s);
    row("double dot at the root", u"/.."_s, u"/"_s);
    row("trailing separator stays", u"/home/ann/"_s, u"/home/ann/"_s);
    row("trailing separators collapse to one", u"/home/ann///"_s, u"/home/ann/"_s);
    // Linux keeps the trailing periods and blanks that Windows drops: each is a name of its own.
    row("trailing period of the last name stays", u"/home/Photos."_s, u"/home/Photos."_s);
    row("trailing blank of the last name stays", u"/pics/x.jpg "_s, u"/pics/x.jpg "_s);
    row("trailing periods and blanks all stay", u"/home/test  ....   ..   "_s,
        u"/home/test  ....   ..   "_s);
    row("name of only periods is a name", u"/home/test/..."_s, u"/home/test/..."_s);
    row("double dot with a blank is no parent", u"/home/test/.. "_s, u"/home/test/.. "_s);
    row("leading blanks and inner periods stay", u"/home/ a.b.c"_s, u"/home/ a.b.c"_s);
    row("inner name keeps its trailing period", u"/home/Backup./file"_s, u"/home/Backup./file"_s);
    row("inner name keeps trailing blanks", u"/home/test. /file"_s, u"/home/test. /file"_s);
    row("folder keeps its period before a trailing separator", u"/home/Backup./"_s,
        u"/home/Backup./"_s);
    row("parent of a name with a period", u"/home/test./../x"_s, u"/home/x"_s);
    row("wildcards pass through", u"/pics/a*b?.jpg"_s, u"/pics/a*b?.jpg"_s);
    row("wildcard pattern keeps its trailing period", u"/pics/a*b*."_s, u"/pics/a*b*."_s);
    row("letter case is kept", u"/Home/ANN/Pic.JPG"_s, u"/Home/ANN/Pic.JPG"_s);
    row("backslash is an ordinary character", u"/a\\b"_s, u"/a\\b"_s);
}

void TestPathName::normalizes()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(GetFullPathNameA(path), std::optional<QString>(expected));
}

void TestPathName::relativeAgainstCurrentFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    const QString current = QDir::currentPath();
    const qsizetype slash = current.lastIndexOf(u'/');
    const QString parent = slash <= 0 ? u"/"_s : current.left(slash);

    QTest::newRow("name") << u"pic.jpg"_s << underCurrent(u"pic.jpg"_s);
    QTest::newRow("folder and name") << u"sub/pic.jpg"_s << underCurrent(u"sub/pic.jpg"_s);
    QTest::newRow("dot is the current folder") << u"."_s << current;
    QTest::newRow("dot components inside") << u"./a/../b."_s << underCurrent(u"b."_s);
    QTest::newRow("double dot is the parent") << u".."_s << parent;
    QTest::newRow("trailing separator stays") << u"sub/"_s << underCurrent(u"sub/"_s);
}

void TestPathName::relativeAgainstCurrentFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(GetFullPathNameA(path), std::optional<QString>(expected));
}

void TestPathName::rejects_data()
{
    QTest::addColumn<QString>("path");

    const QString longName(kMaxNameBytes + 1, u'n');
    // 128 letters, but 256 bytes on their way to the kernel.
    const QString longWideName(kMaxNameBytes / 2 + 1, QChar(u'\u00e9'));
    QString longPath;
    while (longPath.size() < kMaxPathBytes)
        longPath += u'/' + QString(200, u'p');
    longPath.truncate(kMaxPathBytes);

    QTest::newRow("empty text") << QString();
    QTest::newRow("text holding a NUL") << u"/home/a\0b"_s;
    QTest::newRow("name longer than the limit") << u"/home/"_s + longName;
    QTest::newRow("inner name longer than the limit") << u"/home/"_s + longName + u"/x"_s;
    QTest::newRow("name longer than the limit in bytes only") << u"/home/"_s + longWideName;
    QTest::newRow("path as long as the limit") << longPath;
}

void TestPathName::rejects()
{
    QFETCH(QString, path);
    QCOMPARE(GetFullPathNameA(path), std::nullopt);
}

void TestPathName::acceptsTheLongestPathAndName()
{
    const QString name = u'/' + QString(kMaxNameBytes, u'n');
    QCOMPARE(GetFullPathNameA(name), std::optional<QString>(name));
    // Each byte that is not UTF-8 counts as the one byte it is on the disk.
    const QString bytes = u'/' + QString(kMaxNameBytes, QChar(char16_t(0xdce9)));
    QCOMPARE(GetFullPathNameA(bytes), std::optional<QString>(bytes));

    QString path;
    while (path.size() < kMaxPathBytes)
        path += u'/' + QString(200, u'p');
    path.truncate(kMaxPathBytes - 1);
    QCOMPARE(GetFullPathNameA(path), std::optional<QString>(path));
}

void TestPathName::joins_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one separator between folder and name")
        << u"/home/ann"_s << u"pic.jpg"_s << u"/home/ann/pic.jpg"_s;
    QTest::newRow("folder ending in a separator gets no second one")
        << u"/home/ann/"_s << u"pic.jpg"_s << u"/home/ann/pic.jpg"_s;
    QTest::newRow("root") << u"/"_s << u"pic.jpg"_s << u"/pic.jpg"_s;
    QTest::newRow("empty name leaves the folder with its separator")
        << u"/home/ann"_s << QString() << u"/home/ann/"_s;
    QTest::newRow("name kept as written, a trailing blank included")
        << u"/home"_s << u"x.jpg "_s << u"/home/x.jpg "_s;
}

void TestPathName::joins()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(joinPath(folder, name), expected);
}

QTEST_APPLESS_MAIN(TestPathName)
#include "tst_pathname.moc"
