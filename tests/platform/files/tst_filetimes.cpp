#include "platform/files/fileattributes.h"
#include "platform/files/filetimes.h"
#include "platform/files/pathname.h"
#include "support/testtree.h"

#include <QFileInfo>
#include <QTest>
#include <QTimeZone>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

using namespace platform;

namespace {

constexpr quint64 ticksPerSecond = 10'000'000;
// 1970-01-01 in file time.
constexpr quint64 unixEpoch = 116'444'736'000'000'000;

FileTime unixTime(qint64 seconds)
{
    return FileTime{quint64(qint64(unixEpoch) + seconds * qint64(ticksPerSecond))};
}

struct Times
{
    FileTime access;
    FileTime write;
};

Times timesOf(const QString &path)
{
    struct stat st;
    if (::lstat(nativePath(path).constData(), &st) != 0)
        return {};
    return {fileTimeFromTimespec(st.st_atim.tv_sec, st.st_atim.tv_nsec),
            fileTimeFromTimespec(st.st_mtim.tv_sec, st.st_mtim.tv_nsec)};
}

void setTimes(const QString &path, qint64 access, qint64 write)
{
    const timespec times[2] = {{time_t(access), 0}, {time_t(write), 0}};
    QCOMPARE(::utimensat(AT_FDCWD, nativePath(path).constData(), times, 0), 0);
}

// Sets TZ for the life of the object, as the whole process sees it.
class TimeZoneScope
{
public:
    explicit TimeZoneScope(const QByteArray &zone)
        : m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~TimeZoneScope()
    {
        qputenv("TZ", m_old);
        ::tzset();
    }

private:
    QByteArray m_old;
};

} // namespace

Q_DECLARE_METATYPE(platform::SystemTime)

class TestFileTimes : public QObject
{
    Q_OBJECT

private slots:
    void epochs();
    void systemTime_data();
    void systemTime();
    void invalidSystemTime_data();
    void invalidSystemTime();
    void dateTimeRoundTrip();
    void localTime_data();
    void localTime();
    void setModifyAndAccess();
    void absentTimesKeepTheirValues();
    void refusals();
};

void TestFileTimes::epochs()
{
    QCOMPARE(fileTimeFromTimespec(0, 0).ticks, unixEpoch);
    QCOMPARE(fileTimeFromTimespec(1, 999'999'999).ticks, unixEpoch + 19'999'999);
    QCOMPARE(fileTimeFromTimespec(-11'644'473'600, 0).ticks, 0u);
    QCOMPARE(
        fileTimeFromDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc())).ticks,
        unixEpoch);
}

void TestFileTimes::systemTime_data()
{
    QTest::addColumn<quint64>("ticks");
    QTest::addColumn<platform::SystemTime>("expected");

    QTest::newRow("first day of the count is a Monday")
        << quint64(0) << SystemTime{1601, 1, 1, 1, 0, 0, 0, 0};
    QTest::newRow("the Unix epoch is a Thursday")
        << unixEpoch << SystemTime{1970, 1, 4, 1, 0, 0, 0, 0};
    QTest::newRow("leap day with milliseconds, Sunday is 0")
        << unixTime(1'709'470'530).ticks + 2'500'000 << SystemTime{2024, 3, 0, 3, 12, 55, 30, 250};
    QTest::newRow("last moment of a leap day")
        << unixTime(951'868'799).ticks + 9'990'000 << SystemTime{2000, 2, 2, 29, 23, 59, 59, 999};
}

void TestFileTimes::systemTime()
{
    QFETCH(quint64, ticks);
    QFETCH(platform::SystemTime, expected);

    QCOMPARE(FileTimeToSystemTime(FileTime{ticks}), expected);
    // Broken-down times hold milliseconds; the sub-millisecond ticks are dropped.
    const std::optional<FileTime> back = SystemTimeToFileTime(expected);
    QVERIFY(back);
    QCOMPARE(back->ticks, ticks - ticks % 10'000);
    // The day of the week is an output only.
    SystemTime wrongDay = expected;
    wrongDay.wDayOfWeek = 6;
    QCOMPARE(SystemTimeToFileTime(wrongDay)->ticks, back->ticks);
}

void TestFileTimes::invalidSystemTime_data()
{
    QTest::addColumn<platform::SystemTime>("time");
    QTest::newRow("30 February") << SystemTime{2024, 2, 0, 30, 0, 0, 0, 0};
    QTest::newRow("29 February of a common year") << SystemTime{2023, 2, 0, 29, 0, 0, 0, 0};
    QTest::newRow("month 13") << SystemTime{2024, 13, 0, 1, 0, 0, 0, 0};
    QTest::newRow("day 0") << SystemTime{2024, 1, 0, 0, 0, 0, 0, 0};
    QTest::newRow("hour 24") << SystemTime{2024, 1, 0, 1, 24, 0, 0, 0};
    QTest::newRow("second 60") << SystemTime{2024, 1, 0, 1, 0, 0, 60, 0};
    QTest::newRow("millisecond 1000") << SystemTime{2024, 1, 0, 1, 0, 0, 0, 1000};
    QTest::newRow("before 1601") << SystemTime{1600, 12, 0, 31, 23, 59, 59, 999};
}

void TestFileTimes::invalidSystemTime()
{
    QFETCH(platform::SystemTime, time);
    QVERIFY(!SystemTimeToFileTime(time));
}

void TestFileTimes::dateTimeRoundTrip()
{
    const QDateTime when(QDate(2011, 6, 5), QTime(13, 5, 9, 123), QTimeZone::utc());
    const FileTime time = fileTimeFromDateTime(when);
    QCOMPARE(time.ticks, unixTime(1'307'279'109).ticks + 1'230'000);
    QCOMPARE(dateTimeFromFileTime(time), when);
    QCOMPARE(dateTimeFromFileTime(time).timeSpec(), Qt::UTC);
}

void TestFileTimes::localTime_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("utc"); // Unix seconds
    QTest::addColumn<qint64>("offset");

    QTest::newRow("UTC has no offset") << QByteArray("UTC") << qint64(1'705'320'000) << qint64(0);
    // 2024-01-15 12:00 and 2024-07-15 12:00 UTC: each date gets the offset in force then, not
    // the one of today.
    QTest::newRow("Berlin in winter")
        << QByteArray("Europe/Berlin") << qint64(1'705'320'000) << qint64(3600);
    QTest::newRow("Berlin in summer")
        << QByteArray("Europe/Berlin") << qint64(1'721'044'800) << qint64(7200);
    // 2024-03-31 00:59:59 UTC is the last second of winter time, 01:00:00 the first of summer.
    QTest::newRow("Berlin before the change")
        << QByteArray("Europe/Berlin") << qint64(1'711'846'799) << qint64(3600);
    QTest::newRow("Berlin after the change")
        << QByteArray("Europe/Berlin") << qint64(1'711'846'800) << qint64(7200);
    QTest::newRow("New York in winter")
        << QByteArray("America/New_York") << qint64(1'705'320'000) << qint64(-5 * 3600);
}

void TestFileTimes::localTime()
{
    QFETCH(QByteArray, zone);
    QFETCH(qint64, utc);
    QFETCH(qint64, offset);

    if (zone != "UTC"
        && !QFileInfo::exists(QStringLiteral("/usr/share/zoneinfo/") + QLatin1String(zone)))
        QSKIP("the time zone database is not installed");
    const TimeZoneScope scope(zone);

    // Sub-second ticks survive both ways.
    const FileTime universal{unixTime(utc).ticks + 1234};
    const FileTime local = FileTimeToLocalFileTime(universal);
    QCOMPARE(qint64(local.ticks) - qint64(universal.ticks), offset * qint64(ticksPerSecond));
    QCOMPARE(LocalFileTimeToFileTime(local), universal);
}

void TestFileTimes::setModifyAndAccess()
{
    TestTree tree;
    tree.create({QStringLiteral("a.jpg"), QStringLiteral("sub/")});
    for (const QString &name : {QStringLiteral("a.jpg"), QStringLiteral("sub")}) {
        const QString path = tree.path(name);
        const FileTime access{unixTime(1'000'000'000).ticks + 5'000'000};
        const FileTime write{unixTime(1'300'000'000).ticks + 1};
        QVERIFY2(SetFileTime(path, std::nullopt, access, write), qPrintable(name));
        const Times now = timesOf(path);
        QCOMPARE(now.access, access);
        QCOMPARE(now.write, write);
        QCOMPARE(readFindData(path, name)->ftLastWriteTime, write);
    }
}

void TestFileTimes::absentTimesKeepTheirValues()
{
    TestTree tree;
    tree.create({QStringLiteral("a.jpg")});
    const QString path = tree.path(QStringLiteral("a.jpg"));
    setTimes(path, 1'000'000'000, 1'100'000'000);

    QVERIFY(SetFileTime(path, std::nullopt, std::nullopt, unixTime(1'200'000'000)));
    QCOMPARE(timesOf(path).access, unixTime(1'000'000'000));
    QCOMPARE(timesOf(path).write, unixTime(1'200'000'000));

    QVERIFY(SetFileTime(path, std::nullopt, unixTime(1'250'000'000), std::nullopt));
    QCOMPARE(timesOf(path).access, unixTime(1'250'000'000));
    QCOMPARE(timesOf(path).write, unixTime(1'200'000'000));
}

void TestFileTimes::refusals()
{
    TestTree tree;
    tree.create({QStringLiteral("a.jpg"), QStringLiteral("ro.jpg")});
    const QString path = tree.path(QStringLiteral("a.jpg"));
    const QString readOnly = tree.path(QStringLiteral("ro.jpg"));
    setTimes(path, 1'000'000'000, 1'100'000'000);
    setTimes(readOnly, 1'000'000'000, 1'100'000'000);
    QCOMPARE(::chmod(nativePath(readOnly).constData(), 0444), 0);
    const FileTime later = unixTime(1'400'000'000);

    // A birth time cannot be written, so the call fails as a whole: the other times given
    // with it are not set either.
    QVERIFY(!SetFileTime(path, later, later, later));
    QVERIFY(!SetFileTime(path, later, std::nullopt, std::nullopt));
    QCOMPARE(timesOf(path).access, unixTime(1'000'000'000));
    QCOMPARE(timesOf(path).write, unixTime(1'100'000'000));

    // Read-only refuses even where the mode bits do not (root).
    QVERIFY(!SetFileTime(readOnly, std::nullopt, later, later));
    QCOMPARE(timesOf(readOnly).access, unixTime(1'000'000'000));
    QCOMPARE(timesOf(readOnly).write, unixTime(1'100'000'000));

    QVERIFY(!SetFileTime(tree.path(QStringLiteral("missing.jpg")), std::nullopt, later, later));
    QVERIFY(!QFileInfo::exists(tree.path(QStringLiteral("missing.jpg"))));
}

QTEST_GUILESS_MAIN(TestFileTimes)
#include "tst_filetimes.moc"
