#include "diagnostics/errorreport.h"
#include "platform/forms/msgboxrecorder.h"
#include "platform/runtime/format.h"
#include "platform/runtime/oledate.h"
#include "platform/runtime/username.h"
#include "platform/runtime/vberror.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <pwd.h>
#include <stdexcept>
#include <unistd.h>

using namespace platform;

namespace {

QString presentedName;

QString presentName()
{
    return presentedName;
}

QString nowText()
{
    const QDateTime now = QDateTime::currentDateTime();
    return FormatDate(oleDateFromDateTime(now.date(), now.time()), NamedFormat::GeneralDate);
}

QByteArray logContent()
{
    QFile log(errorLogPath());
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

void removeLog()
{
    QFile::remove(errorLogPath());
    QDir(errorLogPath()).removeRecursively();
}

enum class Raised { VbErrorObject, OtherException, Nothing };

} // namespace

Q_DECLARE_METATYPE(Raised)

class TestBasString : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Varnoke")); }
    void init()
    {
        removeLog();
        presentedName = QStringLiteral("tester");
        setUserNameSource(presentName);
    }
    void cleanup()
    {
        setUserNameSource(nullptr);
        removeLog();
    }

    void reportText_data()
    {
        QTest::addColumn<Raised>("raised");
        QTest::addColumn<qint32>("number");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");

        QTest::newRow("the caller's text, the source, the number and the description")
            << Raised::VbErrorObject << 76 << QStringLiteral("Varnoke")
            << QStringLiteral("Error in function cmdRename_Click().")
            << QStringLiteral("Error in function cmdRename_Click().\r\n\r\nSource:Varnoke\r\n\r\n"
                              "Error 76 - Path not found");
        QTest::newRow("a negative number shows its minus sign right after Error")
            << Raised::VbErrorObject << qint32(0x80070005) << QStringLiteral("Varnoke")
            << QStringLiteral("Error in function filFiles_DblClick().")
            << QStringLiteral("Error in function filFiles_DblClick().\r\n\r\nSource:Varnoke\r\n"
                              "\r\nError -2147024891 - Application-defined or object-defined "
                              "error");
        QTest::newRow("an empty message starts with two empty lines")
            << Raised::VbErrorObject << 5 << QStringLiteral("frmRename") << QString()
            << QStringLiteral("\r\n\r\nSource:frmRename\r\n\r\nError 5 - Invalid procedure "
                              "call or argument");
        QTest::newRow("raised without a source: the program's name")
            << Raised::VbErrorObject << 380 << QString() << QStringLiteral("m")
            << QStringLiteral("m\r\n\r\nSource:Varnoke\r\n\r\nError 380 - Invalid property value");
        QTest::newRow("another exception is error 51 of the program, with its text")
            << Raised::OtherException << 0 << QString() << QStringLiteral("m")
            << QStringLiteral("m\r\n\r\nSource:Varnoke\r\n\r\nError 51 - disk on fire");
        QTest::newRow("with no error held the number is 0 and the texts are empty")
            << Raised::Nothing << 0 << QString() << QStringLiteral("m")
            << QStringLiteral("m\r\n\r\nSource:\r\n\r\nError 0 - ");
    }
    void reportText()
    {
        QFETCH(Raised, raised);
        QFETCH(qint32, number);
        QFETCH(QString, source);
        QFETCH(QString, message);
        QFETCH(QString, expected);

        MsgBoxRecorder boxes;
        try {
            if (raised == Raised::VbErrorObject)
                raiseError(number, source);
            if (raised == Raised::OtherException)
                throw std::runtime_error("disk on fire");
            ReportError(message, false);
        } catch (...) {
            ReportError(message, false);
        }
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes()[0].prompt, expected);
        QCOMPARE(boxes.boxes()[0].buttons, 48);
        QCOMPARE(boxes.boxes()[0].title, QStringLiteral("Error!"));
        // Only the box: no log is written unless asked for.
        QVERIFY(!QFileInfo::exists(errorLogPath()));
    }

    void logLayoutOverTwoReports()
    {
        MsgBoxRecorder boxes;
        const QString before = nowText();
        try {
            raiseError(53, QStringLiteral("Varnoke"));
        } catch (...) {
            ReportError(QStringLiteral("first"), true);
        }
        // A name that does not fit the buffer leaves the name empty: the line starts with the
        // blank before the date.
        presentedName = QString(50, u'n');
        ReportError(QStringLiteral("second"), true,
                    VbError(-1, QStringLiteral("Src"), QStringLiteral("Desc")));
        const QString after = nowText();
        QCOMPARE(boxes.boxes().size(), 2);

        const QString log = QString::fromUtf8(logContent());
        QStringList lines = log.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 15); // two entries of seven lines, and the end of the last line
        QCOMPARE(lines.takeLast(), QString());
        for (int entry : {0, 7}) {
            const QString nameAndDate = lines[entry + 1];
            const QString prefix = entry == 0 ? QStringLiteral("tester ") : QStringLiteral(" ");
            QVERIFY2(nameAndDate.startsWith(prefix), qPrintable(nameAndDate));
            const QString date = nameAndDate.mid(prefix.size());
            QVERIFY2(date == before || date == after, qPrintable(date));
            lines[entry + 1] = QStringLiteral("<name and date>");
        }
        QCOMPARE(lines,
                 QStringList({QStringLiteral("************* ERROR **************"),
                              QStringLiteral("<name and date>"), QStringLiteral("first"), QString(),
                              QStringLiteral("Source:Varnoke"), QString(),
                              QStringLiteral("Error 53 - File not found"),
                              QStringLiteral("************* ERROR **************"),
                              QStringLiteral("<name and date>"), QStringLiteral("second"),
                              QString(), QStringLiteral("Source:Src"), QString(),
                              QStringLiteral("Error -1 - Desc")}));
        QCOMPARE(lines[0].size(), 34);
        QVERIFY(log.endsWith(QStringLiteral("Error -1 - Desc\r\n")));
    }

    void aLogThatCannotBeWrittenIsPassedOver()
    {
        QVERIFY(QDir().mkpath(errorLogPath())); // a folder where the file would go
        MsgBoxRecorder boxes;
        ReportError(QStringLiteral("m"), true, VbError(5));
        QCOMPARE(boxes.boxes().size(), 1);
        QVERIFY(QFileInfo(errorLogPath()).isDir());
    }

    void userName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        QTest::newRow("a name") << QStringLiteral("tester") << QStringLiteral("tester");
        QTest::newRow("49 characters fit the buffer with the terminator")
            << QString(49, u'x') << QString(49, u'x');
        QTest::newRow("50 characters do not fit: empty") << QString(50, u'x') << QString();
        QTest::newRow("no name to be had: empty") << QString() << QString();
    }
    void userName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        presentedName = name;
        QCOMPARE(strfunGetUserName(), expected);
    }

    void userNameOfTheProcess()
    {
        setUserNameSource(nullptr);
        const passwd *entry = getpwuid(geteuid()); // NOLINT(concurrency-mt-unsafe): one thread
        QVERIFY(entry);
        QCOMPARE(strfunGetUserName(), QString::fromLocal8Bit(entry->pw_name));
    }
};

QTEST_MAIN(TestBasString)
#include "tst_errorreport.moc"
