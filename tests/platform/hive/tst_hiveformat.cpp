#include "platform/hive/hiveformat.h"

#include <QTest>

#include <vector>

using namespace platform;
using namespace platform::hive;

namespace {

const QByteArray header = "Windows Registry Editor Version 5.00\n\n";
const QString root = QStringLiteral("HKEY_CURRENT_USER");

// Every key below root as "path" and each of its values as "path|name|type|data", keys in the
// order the file is written; a text's data as it is, other data as hex digits.
QStringList dump(const RegistryKey &top)
{
    QStringList lines;
    struct Entry
    {
        const RegistryKey *key;
        QString path;
    };
    std::vector<Entry> pending{{&top, QString()}};
    while (!pending.empty()) {
        const Entry entry = pending.back();
        pending.pop_back();
        if (!entry.path.isEmpty())
            lines.append(entry.path);
        for (const RegistryValue &value : entry.key->values) {
            const QString data
                = value.type == REG_SZ ? value.text : QString::fromLatin1(value.bytes.toHex());
            lines.append(entry.path + u'|' + value.name + u'|' + QString::number(value.type) + u'|'
                         + data);
        }
        const std::vector<const RegistryKey *> subkeys = entry.key->sortedSubkeys();
        for (auto it = subkeys.rbegin(); it != subkeys.rend(); ++it)
            pending.push_back(
                {*it, entry.path.isEmpty() ? (*it)->name : entry.path + u'\\' + (*it)->name});
    }
    return lines;
}

// The text in UTF-16LE behind a byte-order mark, as the registry's own tools save it.
QByteArray utf16Le(const QString &text)
{
    QByteArray bytes("\xff\xfe");
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// A key line `depth` levels below the user root, one short name a level.
QByteArray keyLineAtDepth(int depth)
{
    return "[HKEY_CURRENT_USER" + QByteArray("\\k").repeated(depth) + "]\n";
}

// A tree from "path|name|type|data" entries (data of a text as it is, else hex digits), and a
// bare "path" for a key without values.
RegistryKey treeOf(const QStringList &entries)
{
    RegistryKey top;
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(u'|');
        RegistryKey &key = makeKey(top, parts[0].split(u'\\', Qt::SkipEmptyParts), nullptr);
        if (parts.size() < 4)
            continue;
        RegistryValue value;
        value.name = parts[1];
        value.type = parts[2].toUInt();
        if (value.type == REG_SZ)
            value.text = parts[3];
        else
            value.bytes = QByteArray::fromHex(parts[3].toLatin1());
        key.addValue(std::move(value));
    }
    return top;
}

} // namespace

class TestHiveFormat : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QStringList>("tree");

        QTest::newRow("an empty file is an empty tree") << QByteArray() << true << QStringList();
        QTest::newRow("a file written by hand")
            << QByteArray("\xef\xbb\xbfWindows Registry Editor Version 5.00\r\n"
                          "\r\n"
                          "; written by hand\r\n"
                          "[HKEY_CURRENT_USER\\Software\\Hand]  \r\n"
                          "  \"Path\" = \"/home/me/a \\\"b\\\"\"\r\n"
                          "@=\"default\"\r\n"
                          "\"Windows\"=\"C:\\Windows\"\r\n"
                          "\"Blob\"=hex:01,02,\\\r\n"
                          "  03,04\r\n"
                          "\"Text\"=hex(1):68,00,69,00,00,00\r\n"
                          "\"path\"=\"later line wins\"\r\n")
            << true
            // A backslash that escapes nothing stands for itself; a value named twice keeps
            // the spelling of its first line and the data of its last.
            << QStringList{QStringLiteral("Software"),
                           QStringLiteral("Software\\Hand"),
                           QStringLiteral("Software\\Hand|path|1|later line wins"),
                           QStringLiteral("Software\\Hand||1|default"),
                           QStringLiteral("Software\\Hand|Windows|1|C:\\Windows"),
                           QStringLiteral("Software\\Hand|Blob|3|01020304"),
                           QStringLiteral("Software\\Hand|Text|1|hi")};

        const QString hand = QStringLiteral("[HKEY_CURRENT_USER\\Software\\Hand]\r\n"
                                            "\"Path\"=\"/home/me/Caf\u00e9 \u20ac \u4e2d\"\r\n");
        const auto handTree = [](const QString &text) {
            return QStringList{QStringLiteral("Software"), QStringLiteral("Software\\Hand"),
                               QStringLiteral("Software\\Hand|Path|1|") + text};
        };
        QTest::newRow("UTF-16LE behind a byte-order mark")
            << utf16Le(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n") + hand)
            << true << handTree(QStringLiteral("/home/me/Caf\u00e9 \u20ac \u4e2d"));
        QTest::newRow("UTF-16LE with a line break in hex(1)")
            << utf16Le(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                      "[HKEY_CURRENT_USER\\Software\\Hand]\r\n"
                                      "\"Path\"=hex(1):61,00,0a,00,62,00,00,00\r\n"))
            << true << handTree(QStringLiteral("a\nb"));
        QTest::newRow("REGEDIT4 in UTF-8")
            << QByteArray("REGEDIT4\r\n\r\n") + hand.toUtf8() << true
            << handTree(QStringLiteral("/home/me/Caf\u00e9 \u20ac \u4e2d"));
        // Not UTF-8: the Western code page, where 0x80 is the euro sign.
        QTest::newRow("REGEDIT4 in an 8-bit code page")
            << QByteArray("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Hand]\n"
                          "\"Path\"=\"/home/me/Caf\xe9 \x80 \x93q\x94\"\n")
            << true << handTree(QStringLiteral("/home/me/Caf\u00e9 \u20ac \u201cq\u201d"));
        QTest::newRow("REGEDIT4 with an 8-bit hex(1) text")
            << QByteArray("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Hand]\n"
                          "\"Path\"=hex(1):43,61,66,e9,00\n")
            << true << handTree(QStringLiteral("Caf\u00e9"));
        QTest::newRow("a key 512 levels deep")
            << header + keyLineAtDepth(512) << true
            << dump(treeOf({QStringList(512, QStringLiteral("k")).join(u'\\')}));

        const QByteArray good = header
            + "[HKEY_CURRENT_USER\\Software\\Varnoke Project\\Varnoke\\Settings]\n"
              "\"CurrentDir\"=\"/home/me\"\n"
              "\"Count\"=dword:0000000f\n";
        const auto damaged = [](const char *name, const QByteArray &content) {
            QTest::newRow(name) << content << false << QStringList();
        };
        damaged("cut in the middle of a text", good.left(good.indexOf("/home") + 3));
        damaged("cut in the middle of a key line", good.left(header.size() + 30));
        damaged("cut in the middle of a dword", good.left(good.size() - 4));
        damaged("garbage", QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16));
        damaged("not UTF-8", header + "[HKEY_CURRENT_USER\\Software]\n\"a\"=\"\xe9t\xe9\"\n");
        damaged("no first line", good.mid(header.size()));
        damaged("a value before any key", header + "\"a\"=\"b\"\n");
        damaged("another root", header + "[HKEY_LOCAL_MACHINE\\Software]\n");
        damaged("a deletion line", header + "[-HKEY_CURRENT_USER\\Software]\n");
        damaged("a key deeper than 512 levels", header + keyLineAtDepth(513));
        damaged("a key 50,000 levels deep", header + keyLineAtDepth(50000));
        damaged(
            "UTF-16 cut in the middle of a character",
            utf16Le(QString::fromLatin1(header + "[HKEY_CURRENT_USER\\Software]\n")).chopped(1));
        damaged("REGEDIT4 with a deletion line",
                QByteArray("REGEDIT4\n\n[-HKEY_CURRENT_USER\\Software]\n"));
    }
    void parse()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, parses);
        QFETCH(QStringList, tree);

        const std::optional<RegistryKey> parsed = parseHive(content, root);
        QCOMPARE(parsed.has_value(), parses);
        if (!parsed)
            return;
        QCOMPARE(dump(*parsed), tree);
        // Written back, every form is the one this program writes, and says the same.
        const QByteArray written = serializeHive(*parsed, root);
        QVERIFY(written.startsWith(header));
        const std::optional<RegistryKey> again = parseHive(written, root);
        QVERIFY(again);
        QCOMPARE(dump(*again), tree);
    }

    void serialise_data()
    {
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QByteArray>("text");

        QTest::newRow("an empty tree is the first line alone") << QStringList() << header;
        QTest::newRow("texts escape backslashes and quotes; the unnamed value is @")
            << QStringList{QStringLiteral("Software|CurrentDir|1|C:\\Photos \"new\""),
                           QStringLiteral("Software||1|unnamed")}
            << header
                + "[HKEY_CURRENT_USER\\Software]\n"
                  "\"CurrentDir\"=\"C:\\\\Photos \\\"new\\\"\"\n"
                  "@=\"unnamed\"\n\n";
        QTest::newRow("a text with a line break or a NUL is UTF-16LE in hex(1)")
            << QStringList{QStringLiteral("S|Two lines|1|a\nb"),
                           QStringLiteral("S|Nul|1|a") + QChar(u'\0')}
            << header
                + "[HKEY_CURRENT_USER\\S]\n"
                  "\"Two lines\"=hex(1):61,00,0a,00,62,00,00,00\n"
                  "\"Nul\"=hex(1):61,00,00,00,00,00\n\n";
        QTest::newRow("a dword as eight hex digits, other types as hex")
            << QStringList{QStringLiteral("S|Count|4|0f000000"), QStringLiteral("S|Blob|3|0102ff"),
                           QStringLiteral("S|Wide|11|0100000000000000"),
                           QStringLiteral("S|Short dword|4|0f00")}
            << header
                + "[HKEY_CURRENT_USER\\S]\n"
                  "\"Count\"=dword:0000000f\n"
                  "\"Blob\"=hex:01,02,ff\n"
                  "\"Wide\"=hex(b):01,00,00,00,00,00,00,00\n"
                  "\"Short dword\"=hex(4):0f,00\n\n";
        QTest::newRow("long hex data goes on after a backslash, under 80 columns")
            << QStringList{QStringLiteral("S|B|3|") + QString(60, u'a')}
            << header
                + "[HKEY_CURRENT_USER\\S]\n"
                  "\"B\"=hex:aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,"
                  "\\\n  aa,aa,aa,aa,aa,aa,aa\n\n";
        QTest::newRow("keys in case-insensitive order, each below its parent, values first")
            << QStringList{QStringLiteral("|Top|1|t"), QStringLiteral("b"),
                           QStringLiteral("A\\z|v|1|1"), QStringLiteral("A\\Y")}
            << header
                + "[HKEY_CURRENT_USER]\n\"Top\"=\"t\"\n\n"
                  "[HKEY_CURRENT_USER\\A]\n\n"
                  "[HKEY_CURRENT_USER\\A\\Y]\n\n"
                  "[HKEY_CURRENT_USER\\A\\z]\n\"v\"=\"1\"\n\n"
                  "[HKEY_CURRENT_USER\\b]\n\n";
    }
    void serialise()
    {
        QFETCH(QStringList, tree);
        QFETCH(QByteArray, text);

        const RegistryKey top = treeOf(tree);
        QCOMPARE(serializeHive(top, root), text);
        const std::optional<RegistryKey> parsed = parseHive(text, root);
        QVERIFY(parsed);
        QCOMPARE(dump(*parsed), dump(top));
    }
};

QTEST_APPLESS_MAIN(TestHiveFormat)

#include "tst_hiveformat.moc"
