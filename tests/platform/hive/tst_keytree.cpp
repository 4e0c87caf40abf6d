#include "platform/files/casefold.h"
#include "platform/hive/hiveformat.h"
#include "platform/hive/keytree.h"

#include <QTest>

using namespace platform;
using namespace platform::hive;

namespace {

const QString root = QStringLiteral("HKEY_CURRENT_USER");

RegistryValue text(const QString &name, const QString &data)
{
    RegistryValue value;
    value.name = name;
    value.text = data;
    return value;
}

// Names that fold to one another only unit by unit: ß is not SS, the Kelvin sign is not K.
const QStringList awkward{QStringLiteral("Straße"), QStringLiteral("STRASSE"),
                          QStringLiteral("\u212Aelvin"), QStringLiteral("Kelvin")};

} // namespace

// A key of many values finds each by any spelling of its name through an index of the folded
// names, so that a hive of n values loads and changes in O(n). A lookup that scans the values
// finds the same names, only in O(n) each: what shows the index is that it holds every value
// at its position, whatever was removed or added before.
class TestKeyTree : public QObject
{
    Q_OBJECT
private slots:
    void manyValuesAreLookedUpThroughTheIndex_data();
    void manyValuesAreLookedUpThroughTheIndex();
};

void TestKeyTree::manyValuesAreLookedUpThroughTheIndex_data()
{
    QTest::addColumn<bool>("loaded"); // read from a file rather than made one by one
    QTest::newRow("made value by value") << false;
    QTest::newRow("loaded from the file") << true;
}

void TestKeyTree::manyValuesAreLookedUpThroughTheIndex()
{
    QFETCH(bool, loaded);
    constexpr int count = 100;
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("Value%1").arg(i);
    names += awkward;

    RegistryKey top;
    RegistryKey *key = &top;
    if (loaded) {
        QByteArray file = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Many]\n";
        for (const QString &name : std::as_const(names))
            file += "\"" + name.toUtf8() + "\"=\"" + name.toUtf8() + "\"\n";
        std::optional<RegistryKey> parsed = parseHive(file, root);
        QVERIFY(parsed.has_value());
        top = std::move(*parsed);
        key = top.findSubkey(QStringLiteral("many"));
        QVERIFY(key);
    } else {
        for (const QString &name : std::as_const(names))
            key->addValue(text(name, name));
    }
    QCOMPARE(qsizetype(key->values.size()), names.size());

    // Every third value goes, by another spelling; one comes back in a spelling of its own, and
    // one is renamed (a value takes a new name by going and coming back).
    for (int i = 0; i < count; i += 3) {
        QVERIFY(key->removeValue(QStringLiteral("VALUE%1").arg(i)));
        names.removeOne(QStringLiteral("Value%1").arg(i));
    }
    QVERIFY(!key->removeValue(QStringLiteral("value0")));
    key->addValue(text(QStringLiteral("vALUE3"), QStringLiteral("vALUE3")));
    names << QStringLiteral("vALUE3");
    QVERIFY(key->removeValue(QStringLiteral("straße")));
    key->addValue(text(QStringLiteral("Road"), QStringLiteral("Straße")));
    names.removeOne(QStringLiteral("Straße"));
    names << QStringLiteral("Road");

    QCOMPARE(qsizetype(key->values.size()), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        QCOMPARE(key->values[size_t(i)].name, name); // in order of creation
        QCOMPARE(key->valuePosition(name), i);
        QCOMPARE(key->valuePosition(foldName(name)), i);
        if (name.startsWith(u'v', Qt::CaseInsensitive))
            QCOMPARE(key->valuePosition(name.toLower()), i);
    }
    QCOMPARE(key->valuePosition(QStringLiteral("kelvin")), names.indexOf(u"Kelvin"));
    QCOMPARE(key->valuePosition(QStringLiteral("\u212AELVIN")), names.indexOf(u"\u212Aelvin"));
    QCOMPARE(key->valuePosition(QStringLiteral("strasse")), names.indexOf(u"STRASSE"));
    QCOMPARE(key->findValue(QStringLiteral("ROAD"))->text, QStringLiteral("Straße"));
    QCOMPARE(key->valuePosition(QStringLiteral("STRAßE")), -1);
    QCOMPARE(key->valuePosition(QStringLiteral("Value0")), -1);
    QCOMPARE(key->findValue(QStringLiteral("Value3"))->name, QStringLiteral("vALUE3"));

    // The index: every value, by its folded name, at its position.
    QCOMPARE(key->valueIndex.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(key->valueIndex.value(foldName(names[i]), -1), i);
}

QTEST_GUILESS_MAIN(TestKeyTree)
#include "tst_keytree.moc"
