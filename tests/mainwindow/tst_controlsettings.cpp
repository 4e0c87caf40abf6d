#include "mainwindow/controlsettings.h"

#include <QLocale>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The controls as the window holds them, at their contents when the window opens (with a stub).
struct Controls
{
    int chkMove = 0;
    QString cmbTarget;
    QString cmbStub = u"Holiday"_s;
    int chkEnable = 1;
    QString txtDigits = u"3"_s;
    int optDuplicate = 1;
    QString txtIncrement = u"1"_s;

    Controls &move(int state, const QString &target)
    {
        chkMove = state;
        cmbTarget = target;
        return *this;
    }
    Controls &stub(const QString &text) { return cmbStub = text, *this; }
    Controls &zeros(int state, const QString &digits)
    {
        chkEnable = state;
        txtDigits = digits;
        return *this;
    }
    Controls &button(int index) { return optDuplicate = index, *this; }
    Controls &increment(const QString &text) { return txtIncrement = text, *this; }
};

// What the window's initial controls give, changed where a row says.
struct Expect
{
    RenameSettings s = [] {
        RenameSettings initial;
        initial.stub = u"Holiday"_s;
        return initial;
    }();
    Expect &stub(const QString &text) { return s.stub = text, *this; }
    Expect &digits(std::optional<int> count) { return s.digits = count, *this; }
    Expect &increment(std::optional<qint32> step) { return s.increment = step, *this; }
    Expect &policy(DuplicatePolicy policy) { return s.policy = policy, *this; }
    Expect &moveTo(const QString &target) { return s.moveTo = target, *this; }
};

} // namespace

Q_DECLARE_METATYPE(Controls)
Q_DECLARE_METATYPE(RenameSettings)

class tst_ControlSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsTheControls_data();
    void readsTheControls();
};

void tst_ControlSettings::initTestCase()
{
    if (QLocale::system().name() != u"en_US")
        QSKIP("the rows are written for the en_US locale");
}

void tst_ControlSettings::readsTheControls_data()
{
    QTest::addColumn<Controls>("controls");
    QTest::addColumn<RenameSettings>("expected");

    const auto row = [](const char *name, const Controls &controls, const Expect &expected) {
        QTest::newRow(name) << controls << expected.s;
    };
    const auto none = std::nullopt;

    row("the window's initial controls", Controls(), Expect());

    // Padding.
    row("padding switched off pads nothing", Controls().zeros(0, u"3"_s), Expect().digits(none));
    row("a grey padding switch pads", Controls().zeros(2, u"3"_s), Expect().digits(3));
    row("zero digits", Controls().zeros(1, u"0"_s), Expect().digits(0));
    row("digits that are no number pad nothing", Controls().zeros(1, u"abc"_s),
        Expect().digits(none));
    row("empty digits pad nothing", Controls().zeros(1, QString()), Expect().digits(none));
    row("negative digits pad nothing", Controls().zeros(1, u"-1"_s), Expect().digits(none));
    row("digits beyond 16 bits pad nothing", Controls().zeros(1, u"99999"_s),
        Expect().digits(none));
    row("the most digits 16 bits hold", Controls().zeros(1, u"32767"_s), Expect().digits(32767));
    row("digits round half to even, blanks allowed", Controls().zeros(1, u" 2.5 "_s),
        Expect().digits(2));

    // The advance.
    row("an increment that is no number is none", Controls().increment(u"x"_s),
        Expect().increment(none));
    row("an empty increment is none", Controls().increment(QString()), Expect().increment(none));
    row("an increment beyond 32 bits is none", Controls().increment(u"99999999999"_s),
        Expect().increment(none));
    row("a negative increment", Controls().increment(u"-3"_s), Expect().increment(-3));
    row("increment 0", Controls().increment(u"0"_s), Expect().increment(0));
    row("an increment rounds half to even", Controls().increment(u"2.5"_s), Expect().increment(2));

    // The duplicate buttons.
    row("button 0 overwrites", Controls().button(0),
        Expect().policy(DuplicatePolicy::OverwriteExisting));
    row("button 1 takes the next available", Controls().button(1),
        Expect().policy(DuplicatePolicy::NextAvailable));
    row("button 2 finds the highest free", Controls().button(2),
        Expect().policy(DuplicatePolicy::FindHighestFree));
    row("no button selected finds the highest free", Controls().button(-1),
        Expect().policy(DuplicatePolicy::FindHighestFree));

    // Moving.
    row("the move switch on moves", Controls().move(1, u"/sorted"_s),
        Expect().moveTo(u"/sorted"_s));
    row("a grey move switch moves", Controls().move(2, u"/sorted"_s),
        Expect().moveTo(u"/sorted"_s));
    row("the target is ignored while the move switch is off", Controls().move(0, u"/sorted"_s),
        Expect());
    row("the move switch on with an empty target leaves the files", Controls().move(1, QString()),
        Expect());
    row("the target is taken as typed", Controls().move(1, u" sorted/ "_s),
        Expect().moveTo(u" sorted/ "_s));

    // The stub.
    row("the stub keeps its blanks", Controls().stub(u" Holiday "_s),
        Expect().stub(u" Holiday "_s));
    row("an empty stub stays empty", Controls().stub(QString()), Expect().stub(QString()));
}

void tst_ControlSettings::readsTheControls()
{
    QFETCH(Controls, controls);
    QFETCH(RenameSettings, expected);

    const RenameSettings read = settingsFromControls(
        controls.chkMove, controls.cmbTarget, controls.cmbStub, controls.chkEnable,
        controls.txtDigits, controls.optDuplicate, controls.txtIncrement);
    QCOMPARE(read.stub, expected.stub);
    QCOMPARE(read.digits, expected.digits);
    QCOMPARE(read.increment, expected.increment);
    QCOMPARE(read.policy, expected.policy);
    QCOMPARE(read.moveTo, expected.moveTo);
}

QTEST_GUILESS_MAIN(tst_ControlSettings)
#include "tst_controlsettings.moc"
