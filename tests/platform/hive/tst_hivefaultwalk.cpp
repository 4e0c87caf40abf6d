#include "platform/files/syscalls.h"
#include "platform/hive/hiveformat.h"
#include "platform/hive/registry.h"
#include "support/faulterrors.h"
#include "support/testhive.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

using namespace platform;
using platform::sys::SysCall;
namespace faults = platform::sys::faults;

// Every file-system call of a change to the settings, failed in turn with each error that call
// can return, once or from then on (a disk that stays full): the hive file then holds either its
// old content, byte for byte, or the new one, it can be read, the change reports what happened, and
// nothing is left beside it.
class tst_HiveFaultWalk : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { faults::disarm(); }
    void failedSaveKeepsTheOldFile();
};

namespace {

const QString keyPath = QStringLiteral("Software\\Varnoke Project\\Varnoke\\Walk");

LSTATUS setValue(const QString &name, const QString &data)
{
    HKEY key = 0;
    LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_ALL_ACCESS, &key);
    if (status == ERROR_SUCCESS) {
        status = RegSetValueExA(key, name, REG_SZ, data);
        RegCloseKey(key);
    }
    return status;
}

// What a change leaves in the hive's folder besides the hive and its lock file.
QStringList strays(const TestHive &hive)
{
    QStringList names
        = QDir(hive.userFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("user.reg"));
    names.removeAll(QStringLiteral("user.reg.lock"));
    return names;
}

// Whether the file that took the hive's name was flushed, by a descriptor on that very file,
// before it did: a sync of the folder, or of another file, keeps nothing of the new content
// through a power cut.
bool flushedBeforeItTookTheName(const std::vector<sys::NotedCall> &calls, const QString &hive)
{
    const std::string target = QFile::encodeName(hive).toStdString();
    for (auto rename = calls.crbegin(); rename != calls.crend(); ++rename) {
        if (rename->kind != SysCall::Rename || rename->to != target)
            continue;
        return rename->inode != 0
            && std::any_of(rename + 1, calls.crend(), [&](const sys::NotedCall &call) {
                   return call.kind == SysCall::Fsync && call.device == rename->device
                       && call.inode == rename->inode;
               });
    }
    return false;
}

// Each error of the kind, once and from then on.
QList<std::pair<int, bool>> errorsOf(const testsupport::FaultErrors &kind)
{
    QList<std::pair<int, bool>> result;
    for (const int error : kind.errors)
        result << std::pair(error, false) << std::pair(error, true);
    return result;
}

} // namespace

void tst_HiveFaultWalk::failedSaveKeepsTheOldFile()
{
    const auto prepare = [](TestHive &hive) {
        QVERIFY(hive.isValid());
        QCOMPARE(setValue(QStringLiteral("Old"), QStringLiteral("old value")), ERROR_SUCCESS);
    };

    int counts[sys::kSysCallKinds];
    {
        TestHive hive;
        prepare(hive);
        faults::count();
        faults::record();
        const LSTATUS status = setValue(QStringLiteral("New"), QStringLiteral("new value"));
        faults::disarm();
        QCOMPARE(status, ERROR_SUCCESS);
        for (int kind = 0; kind < sys::kSysCallKinds; ++kind)
            counts[kind] = faults::calls(SysCall(kind));
        QVERIFY(counts[int(SysCall::Rename)] > 0);
        QVERIFY(flushedBeforeItTookTheName(faults::noted(), hive.userHive()));
    }

    int runs = 0;
    QStringList found;
    for (const testsupport::FaultErrors &kind : testsupport::kFaultErrors) {
        for (int nth = 1; nth <= counts[int(kind.kind)]; ++nth) {
            for (const auto &[error, persist] : errorsOf(kind)) {
                TestHive hive;
                prepare(hive);
                const QByteArray before = TestHive::read(hive.userHive());
                faults::arm(kind.kind, nth, error, persist);
                faults::record();
                const LSTATUS status = setValue(QStringLiteral("New"), QStringLiteral("new value"));
                faults::disarm();
                ++runs;

                const QByteArray after = TestHive::read(hive.userHive());
                const bool readable
                    = platform::hive::parseHive(after, QStringLiteral("HKEY_CURRENT_USER"))
                          .has_value();
                const bool changed = after.contains("\"New\"=\"new value\"");
                QStringList problems;
                if (!readable)
                    problems << QStringLiteral("the hive cannot be read");
                if (!after.contains("\"Old\"=\"old value\""))
                    problems << QStringLiteral("the old value is gone");
                if (!changed && after != before)
                    problems << QStringLiteral("the old file changed");
                if (changed && !flushedBeforeItTookTheName(faults::noted(), hive.userHive()))
                    problems << QStringLiteral("the new file took the hive's name unflushed");
                if (changed != (status == ERROR_SUCCESS))
                    problems << QStringLiteral("the change reports %1 with the file %2")
                                    .arg(status)
                                    .arg(changed ? QStringLiteral("changed")
                                                 : QStringLiteral("unchanged"));
                if (const QStringList left = strays(hive); !left.isEmpty())
                    problems << QStringLiteral("left beside it: ") + left.join(u' ');
                if (!problems.isEmpty())
                    found << QStringLiteral("%1 #%2 failing with %3%4: %5")
                                 .arg(QString::fromLatin1(faults::name(kind.kind)))
                                 .arg(nth)
                                 .arg(testsupport::errorName(error),
                                      persist ? QStringLiteral(" from then on") : QString(),
                                      problems.join(u"; "));
            }
        }
    }
    QString calls;
    for (int kind = 0; kind < sys::kSysCallKinds; ++kind) {
        if (counts[kind])
            calls += QStringLiteral(" %1 %2")
                         .arg(QString::fromLatin1(faults::name(SysCall(kind))))
                         .arg(counts[kind]);
    }
    qInfo("%d runs; calls:%s", runs, qPrintable(calls));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

QTEST_GUILESS_MAIN(tst_HiveFaultWalk)
#include "tst_hivefaultwalk.moc"
