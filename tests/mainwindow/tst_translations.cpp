#include "mainwindow/commandline.h"
#include "mainwindow/frmrename.h"
#include "mainwindow/translations.h"
#include "preview/plancounts.h"
#include "support/testhive.h"

#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include <memory>

using namespace Qt::StringLiterals;

#ifndef VARNOKE_EXECUTABLE
#error "VARNOKE_EXECUTABLE names the program under test"
#endif

namespace {

const QLocale kGerman(QLocale::German, QLocale::Germany);

// The translators installed for a locale, taken out again when it ends, so that each check
// starts from the English texts.
class Translated
{
public:
    explicit Translated(const QLocale &locale)
        : m_language(installTranslations(*QCoreApplication::instance(), locale))
    { }
    ~Translated()
    {
        for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>(
                 QString(), Qt::FindDirectChildrenOnly)) {
            delete translator;
        }
    }
    Translated(const Translated &) = delete;
    Translated &operator=(const Translated &) = delete;

    QString language() const { return m_language; }

private:
    QString m_language;
};

QString germanUsage()
{
    const Translated german(kGerman);
    return commandline::usageText();
}

// The real program in an environment whose language variables are only those given.
QProcessEnvironment languageEnvironment(const QStringList &variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LANGUAGE", "LANG", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QString::fromLatin1(name));
    for (const QString &variable : variables)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    return environment;
}

} // namespace

// The texts in the desktop's language: the program's command-line answers and its window in
// German where the desktop asks for it, English where it asks for English first, and a
// translation that keeps up with every text of the sources.
class tst_Translations : public QObject
{
    Q_OBJECT

private slots:
    void helpFollowsTheDesktopLanguage_data();
    void helpFollowsTheDesktopLanguage();
    void undoAnswersInGerman();
    void windowIsGerman();
    void countsTakeGermanPluralForms();
    void qtsOwnButtonsAreGerman();
    void translationIsComplete();
};

void tst_Translations::helpFollowsTheDesktopLanguage_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<bool>("german");

    QTest::newRow("LANGUAGE=de with a German LANG")
        << QStringList{u"LANGUAGE=de"_s, u"LANG=de_DE.UTF-8"_s} << true;
    QTest::newRow("LANGUAGE=de with LANG=C.UTF-8")
        << QStringList{u"LANGUAGE=de"_s, u"LANG=C.UTF-8"_s} << true;
    QTest::newRow("a German LANG alone") << QStringList{u"LANG=de_DE.UTF-8"_s} << true;
    QTest::newRow("LC_ALL beats LANG")
        << QStringList{u"LANG=en_US.UTF-8"_s, u"LC_ALL=de_AT.UTF-8"_s} << true;
    QTest::newRow("a language without a translation gives way to the next")
        << QStringList{u"LANGUAGE=fr:de"_s, u"LANG=fr_FR.UTF-8"_s} << true;
    QTest::newRow("English before German keeps English")
        << QStringList{u"LANGUAGE=en_US:de"_s, u"LANG=de_DE.UTF-8"_s} << false;
    QTest::newRow("the C locale is English") << QStringList{u"LANG=C"_s} << false;
}

void tst_Translations::helpFollowsTheDesktopLanguage()
{
    QFETCH(QStringList, variables);
    QFETCH(bool, german);

    QProcess program;
    QProcessEnvironment environment = languageEnvironment(variables);
    // No display: the help is answered before the toolkit starts.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VARNOKE_EXECUTABLE), {u"--help"_s});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 0);
    const QString printed = QString::fromUtf8(program.readAllStandardOutput());
    QCOMPARE(printed, german ? germanUsage() : commandline::usageText());
    QVERIFY(printed.startsWith(german ? u"Aufruf: varnoke"_s : u"Usage: varnoke"_s));
}

void tst_Translations::undoAnswersInGerman()
{
    QTemporaryDir state;
    QVERIFY(state.isValid());
    QProcess program;
    QProcessEnvironment environment = languageEnvironment({u"LANGUAGE=de"_s, u"LANG=C.UTF-8"_s});
    environment.insert(u"XDG_STATE_HOME"_s, state.path());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VARNOKE_EXECUTABLE), {u"--undo"_s});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 2);
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()),
             u"Nichts rückgängig zu machen: In %1/varnoke ist keine Umbenennung mehr übrig, die "
             u"sich rückgängig machen ließe.\n"_s.arg(state.path()));
}

void tst_Translations::windowIsGerman()
{
    TestHive hive;
    const Translated german(kGerman);
    QCOMPARE(german.language(), kGerman.uiLanguages().constFirst());
    frmRename window;

    const auto menu = [&](const char *name) {
        QMenu *found = window.findChild<QMenu *>(QString::fromLatin1(name));
        return found ? found->title() : QString();
    };
    QCOMPARE(menu("mnuFile"), u"&Datei"_s);
    QCOMPARE(menu("mnuView"), u"&Ansicht"_s);
    QCOMPARE(menu("mnuHelp"), u"&Hilfe"_s);
    const auto caption = [&](const char *name) {
        const QString objectName = QString::fromLatin1(name);
        if (auto *button = window.findChild<QAbstractButton *>(objectName))
            return button->text();
        if (auto *label = window.findChild<QLabel *>(objectName))
            return label->text();
        if (auto *box = window.findChild<QGroupBox *>(objectName))
            return box->title();
        return QString();
    };
    QCOMPARE(caption("cmdRename"), u"Umbenennen"_s);
    QCOMPARE(caption("cmdClose"), u"&Beenden"_s);
    QCOMPARE(caption("Label1"), u"&Neuer Name"_s);
    QCOMPARE(caption("Frame3"), u"Führende Nu&llen"_s);
    QCOMPARE(caption("chkMove"), u"Versch&ieben nach"_s);
}

void tst_Translations::countsTakeGermanPluralForms()
{
    RenameOutcome renamed;
    renamed.status = RenameStatus::Renamed;
    RenameOutcome unchanged;
    unchanged.status = RenameStatus::SameName;
    {
        const Translated german(kGerman);
        QCOMPARE(countsLine({renamed}), u"1 Datei: 1 umbenannt"_s);
        QCOMPARE(countsLine({renamed, renamed, unchanged}),
                 u"3 Dateien: 2 umbenannt, 1 unverändert"_s);
    }
    // Without a translator the English texts pick their own forms.
    QCOMPARE(countsLine({renamed}), u"1 file: 1 renamed"_s);
    QCOMPARE(countsLine({renamed, unchanged}), u"2 files: 1 renamed, 1 unchanged"_s);
}

void tst_Translations::qtsOwnButtonsAreGerman()
{
    const QString qtTranslations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(qtTranslations + u"/qtbase_de.qm"_s))
        QSKIP("Qt's own German translation is not installed");
    const Translated german(kGerman);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Abbrechen"_s);
}

void tst_Translations::translationIsComplete()
{
#ifndef VARNOKE_LUPDATE
    QSKIP("lupdate was not found");
#else
    // lupdate brings a copy of the translation up to date with the sources: a text that is new
    // or changed arrives unfinished, one no longer in the sources is marked vanished.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(u"varnoke_de.ts"_s);
    QVERIFY(QFile::copy(QStringLiteral(VARNOKE_TRANSLATION), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QProcess lupdate;
    lupdate.start(QStringLiteral(VARNOKE_LUPDATE),
                  {u"-locations"_s, u"none"_s, u"-no-ui-lines"_s, QStringLiteral(VARNOKE_SOURCES),
                   u"-ts"_s, copy});
    QVERIFY(lupdate.waitForFinished(120000));
    QVERIFY2(lupdate.exitCode() == 0, lupdate.readAllStandardError().constData());

    QFile updated(copy);
    QVERIFY(updated.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&updated);
    QStringList faults;
    QString context;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            const QString type = xml.attributes().value(u"type"_s).toString();
            if (type == u"unfinished")
                faults << u"new or unfinished: %1: %2"_s.arg(context, source);
            else if (type == u"vanished" || type == u"obsolete")
                faults << u"no longer in the sources: %1: %2"_s.arg(context, source);
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
#endif
}

QTEST_MAIN(tst_Translations)
#include "tst_translations.moc"
