#include "platform/runtime/vberror.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>
#include <stdexcept>

using namespace platform;

namespace {

// The error a statement raised, as the skipper remembers it.
VbError errorRaisedBy(const std::function<void()> &statement)
{
    ErrorSkipper skip;
    skip(statement);
    if (!skip.lastError())
        return VbError(0, QStringLiteral("<nothing raised>"));
    return *skip.lastError();
}

} // namespace

Q_DECLARE_METATYPE(std::function<void()>)

class TestVbError : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Varnoke")); }

    void sourceOfARaisedError_data()
    {
        QTest::addColumn<std::function<void()>>("statement");
        QTest::addColumn<qint32>("number");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("description");

        QTest::newRow("raised without a source: the program's name")
            << std::function<void()>([] { raiseError(76); }) << 76 << QStringLiteral("Varnoke")
            << QStringLiteral("Path not found");
        QTest::newRow("a source given is kept")
            << std::function<void()>([] { raiseError(53, QStringLiteral("frmAbout")); }) << 53
            << QStringLiteral("frmAbout") << QStringLiteral("File not found");
        QTest::newRow("another exception is error 51 of the program")
            << std::function<void()>([] { throw std::runtime_error("disk on fire"); }) << 51
            << QStringLiteral("Varnoke") << QStringLiteral("disk on fire");
    }
    void sourceOfARaisedError()
    {
        QFETCH(std::function<void()>, statement);
        QFETCH(qint32, number);
        QFETCH(QString, source);
        QFETCH(QString, description);

        const VbError error = errorRaisedBy(statement);
        QCOMPARE(error.Number(), number);
        QCOMPARE(error.Source(), source);
        QCOMPARE(error.Description(), description);
    }
};

QTEST_GUILESS_MAIN(TestVbError)
#include "tst_vberror.moc"
