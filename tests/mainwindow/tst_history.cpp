#include "mainwindow/history.h"
#include "platform/forms/combobox.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using platform::ComboBox;

class tst_History : public QObject
{
    Q_OBJECT

private slots:
    void movedToTop_data();
    void movedToTop();
    void comboBoxShowsTheStoredSpelling();
    void comboBoxKeepsANewTextAsTyped();
    void emptyTextIsRecordedOnce();
};

void tst_History::movedToTop_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<qsizetype>("found");

    const QStringList holiday = {u"Trip"_s, u"Holiday"_s, u"Party"_s};
    QTest::newRow("new text goes on top")
        << holiday << u"Wedding"_s << QStringList{u"Wedding"_s, u"Trip"_s, u"Holiday"_s, u"Party"_s}
        << qsizetype(-1);
    QTest::newRow("case variant moves the stored spelling up, listed once")
        << holiday << u"holiday"_s << QStringList{u"Holiday"_s, u"Trip"_s, u"Party"_s}
        << qsizetype(1);
    QTest::newRow("top entry stays where it is") << holiday << u"TRIP"_s << holiday << qsizetype(0);
    QTest::newRow("last entry moves up")
        << holiday << u"Party"_s << QStringList{u"Party"_s, u"Trip"_s, u"Holiday"_s}
        << qsizetype(2);
    QTest::newRow("first of two equal entries is the one moved")
        << QStringList{u"a"_s, u"X"_s, u"x"_s} << u"x"_s << QStringList{u"X"_s, u"a"_s, u"x"_s}
        << qsizetype(1);
    QTest::newRow("blanks are not trimmed")
        << holiday << u"Trip "_s << QStringList{u"Trip "_s, u"Trip"_s, u"Holiday"_s, u"Party"_s}
        << qsizetype(-1);
    QTest::newRow("empty history")
        << QStringList() << u"C:/x"_s << QStringList{u"C:/x"_s} << qsizetype(-1);
    QTest::newRow("letters with another upper case compare folded")
        << QStringList{u"\u00e9t\u00e9"_s} << u"\u00c9T\u00c9"_s << QStringList{u"\u00e9t\u00e9"_s}
        << qsizetype(0);
    // The program's upper-casing leaves ß alone: STRASSE is another text.
    QTest::newRow("sharp s is not two letters")
        << QStringList{u"stra\u00dfe"_s} << u"STRASSE"_s
        << QStringList{u"STRASSE"_s, u"stra\u00dfe"_s} << qsizetype(-1);
}

void tst_History::movedToTop()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(qsizetype, found);
    QCOMPARE(history::indexOf(entries, text), found);
    QCOMPARE(history::movedToTop(entries, text), expected);
}

namespace {

QStringList entriesOf(const ComboBox &box)
{
    QStringList entries;
    for (int i = 0; i < box.ListCount(); ++i)
        entries.append(box.List(i));
    return entries;
}

} // namespace

void tst_History::comboBoxShowsTheStoredSpelling()
{
    ComboBox box;
    for (const QString &entry : {u"Trip"_s, u"Holiday"_s, u"Party"_s})
        box.AddItem(entry);
    box.setText(u"holiday"_s);
    QSignalSpy clicks(&box, &ComboBox::Click);

    history::moveToTop(box);
    QCOMPARE(entriesOf(box), (QStringList{u"Holiday"_s, u"Trip"_s, u"Party"_s}));
    QCOMPARE(box.Text(), u"Holiday"_s);
    QCOMPARE(box.ListIndex(), 0);
    // Choosing the entry is a Click, which the mask box answers by applying the mask again.
    QCOMPARE(clicks.count(), 1);
}

void tst_History::comboBoxKeepsANewTextAsTyped()
{
    ComboBox box;
    box.AddItem(u"Trip"_s);
    box.setText(u"Wedding "_s);
    QSignalSpy clicks(&box, &ComboBox::Click);

    history::moveToTop(box);
    QCOMPARE(entriesOf(box), (QStringList{u"Wedding "_s, u"Trip"_s}));
    QCOMPARE(box.Text(), u"Wedding "_s);
    QCOMPARE(clicks.count(), 0);
}

void tst_History::emptyTextIsRecordedOnce()
{
    ComboBox box;
    history::moveToTop(box);
    QCOMPARE(entriesOf(box), QStringList{QString()});
    history::moveToTop(box);
    QCOMPARE(entriesOf(box), QStringList{QString()});
    QCOMPARE(box.Text(), QString());
}

QTEST_MAIN(tst_History)
#include "tst_history.moc"
