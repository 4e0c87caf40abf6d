// Loading and saving the user hive: one key holding many values, one key holding many subkeys
// (in the order the program writes them and in reverse, as a hand-edited file may have them),
// and a hive nested as deep as a hive may be; and the reads the window makes at start-up, from a
// hive of usual settings beside an empty key or a key of many values.

#include "platform/hive/registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

using namespace platform;

namespace {

const QString settingsKey = QStringLiteral("Software\\Varnoke Project\\Varnoke\\Settings");

// A settings home of the benchmark's own, so that no real hive is read or written.
const QTemporaryDir &home()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/varnoke-bench-XXXXXX"));
    static const bool pointed = [] {
        setHiveLocation(HiveLocation{dir.path() + QStringLiteral("/varnoke/user.reg"),
                                     {dir.path() + QStringLiteral("/xdg")}});
        return dir.isValid();
    }();
    if (!pointed) {
        std::fprintf(stderr, "cannot create a settings folder\n");
        std::exit(1); // NOLINT(concurrency-mt-unsafe): before any benchmark starts a thread
    }
    return dir;
}

void writeHive(const QByteArray &content)
{
    home();
    QDir().mkpath(QFileInfo(userHivePath()).absolutePath());
    QFile file(userHivePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(content) != content.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(userHivePath()));
        std::exit(1); // NOLINT(concurrency-mt-unsafe): before any benchmark starts a thread
    }
}

QByteArray header()
{
    return "Windows Registry Editor Version 5.00\n\n";
}

QByteArray hiveWithValues(int count)
{
    QByteArray content = header() + "[HKEY_CURRENT_USER\\" + settingsKey.toUtf8() + "]\n";
    for (int i = 0; i < count; ++i)
        content += "\"Value" + QByteArray::number(i) + "\"=\"/home/me/Pictures/"
            + QByteArray::number(i) + "\"\n";
    return content;
}

QByteArray hiveWithSubkeys(int count, bool reversed)
{
    QByteArray content = header();
    for (int n = 0; n < count; ++n) {
        const int i = reversed ? count - 1 - n : n;
        content += "[HKEY_CURRENT_USER\\" + settingsKey.toUtf8() + "\\Key"
            + QByteArray::number(i).rightJustified(6, '0') + "]\n\"v\"=\"1\"\n\n";
    }
    return content;
}

QByteArray hiveOfDepth(int depth)
{
    return header() + "[HKEY_CURRENT_USER" + QByteArray("\\Key").repeated(depth) + "]\n"
        + "\"v\"=\"1\"\n";
}

// The key is opened once; each query then loads the whole file once, as the first read of a
// process does (the hive read is kept until the location is given again).
void query(benchmark::State &state, const QString &path, const QString &name)
{
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        state.SkipWithError("the key is missing");
        return;
    }
    const HiveLocation location = hiveLocation();
    for (auto _ : state) {
        setHiveLocation(location);
        QString data;
        benchmark::DoNotOptimize(RegQueryValueExA(key, name, nullptr, &data, nullptr));
    }
    RegCloseKey(key);
}

void BM_LoadValues(benchmark::State &state)
{
    const int count = int(state.range(0));
    writeHive(hiveWithValues(count));
    query(state, settingsKey, QStringLiteral("Value") + QString::number(count - 1));
}

void BM_LoadSubkeys(benchmark::State &state)
{
    const int count = int(state.range(0));
    writeHive(hiveWithSubkeys(count, state.range(1) != 0));
    query(state, settingsKey + QStringLiteral("\\Key000000"), QStringLiteral("v"));
}

void BM_LoadDeep(benchmark::State &state)
{
    const int depth = int(state.range(0));
    writeHive(hiveOfDepth(depth));
    QStringList names;
    for (int i = 0; i < depth; ++i)
        names.append(QStringLiteral("Key"));
    query(state, names.join(u'\\'), QStringLiteral("v"));
}

// One changed value: the hive is loaded under the lock and written back whole.
void BM_SaveValue(benchmark::State &state)
{
    const int count = int(state.range(0));
    writeHive(hiveWithValues(count));
    HKEY key = 0;
    RegOpenKeyExA(HKEY_CURRENT_USER, settingsKey, 0, KEY_ALL_ACCESS, &key);
    int i = 0;
    for (auto _ : state) {
        if (RegSetValueExA(key, QStringLiteral("Value0"), REG_SZ, QString::number(++i))
            != ERROR_SUCCESS) {
            state.SkipWithError("the value could not be saved");
            break;
        }
    }
    RegCloseKey(key);
}

const QString positionKey
    = QStringLiteral("Software\\VB and VBA Program Settings\\Varnoke\\frmRename");
const QString extraKey = QStringLiteral("Software\\Varnoke Project\\Varnoke\\Extra");

// The settings a user who has renamed a few batches has: the window's position, the options,
// and ten entries of each history; and a key of `extra` values beside them.
QByteArray startupHive(int extra)
{
    QByteArray content = header() + "[HKEY_CURRENT_USER\\" + positionKey.toUtf8()
        + "]\n\"WindowState\"=\"0\"\n\"Top\"=\"1200\"\n\"Left\"=\"1500\"\n"
          "\"Width\"=\"9000\"\n\"Height\"=\"6000\"\n\n";
    content += "[HKEY_CURRENT_USER\\" + settingsKey.toUtf8() + "]\n";
    content
        += "\"CurrentDir\"=\"/home/me/Pictures\"\n\"Duplicate\"=\"1\"\n\"LastStub\"=\"Holiday\"\n"
           "\"Dir\"=\"/home/me/Sorted\"\n\"Move\"=\"0\"\n";
    for (const char *word : {"Target", "Stub", "Mask"})
        for (int n = 0; n < 10; ++n)
            content += "\"" + QByteArray(word) + QByteArray::number(n) + "\"=\"" + word
                + QByteArray::number(n) + "\"\n";
    content += "\n[HKEY_CURRENT_USER\\" + extraKey.toUtf8() + "]\n";
    for (int i = 0; i < extra; ++i)
        content += "\"Value" + QByteArray::number(i) + "\"=\"/home/me/Pictures/"
            + QByteArray::number(i) + "\"\n";
    return content;
}

// A stored text as the settings object reads it: the size first, then the data.
QString settingText(const QString &path, const QString &name, const QString &defaultValue)
{
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return defaultValue;
    QString result = defaultValue;
    quint32 size = 0;
    if (RegQueryValueExA(key, name, nullptr, nullptr, &size) == ERROR_SUCCESS && size > 0) {
        QString data;
        quint32 secondSize = 0;
        if (RegQueryValueExA(key, name, nullptr, &data, &secondSize) == ERROR_SUCCESS)
            result = data.left(size - 1);
    }
    RegCloseKey(key);
    return result;
}

// A window position as the runtime reads it: one query.
QString positionText(const QString &name)
{
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, positionKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return QString();
    QString text;
    RegQueryValueExA(key, name, nullptr, &text, nullptr);
    RegCloseKey(key);
    return text;
}

// The reads of the window's start-up, in its order: the position, the last folder, the
// options, and each history until the first entry that is missing (at most 15).
// With fresh, each run starts as a new process does, with no hive read yet.
void BM_StartupReads(benchmark::State &state)
{
    writeHive(startupHive(int(state.range(0))));
    const bool fresh = state.range(1) != 0;
    const HiveLocation location = hiveLocation();
    int found = 0;
    for (auto _ : state) {
        if (fresh)
            setHiveLocation(location);
        found = 0;
        for (const char *name : {"WindowState", "Top", "Left", "Width", "Height"})
            found += !positionText(QString::fromLatin1(name)).isEmpty();
        for (const char *name : {"CurrentDir", "Duplicate", "LastStub", "Dir", "Move"})
            found += !settingText(settingsKey, QString::fromLatin1(name), QString()).isEmpty();
        for (const auto &[word, defaultValue] :
             {std::pair("Target", ""), std::pair("Stub", ""), std::pair("Mask", "NotFound")}) {
            for (int n = 0; n < 15; ++n) {
                const QString def = QString::fromLatin1(defaultValue);
                if (settingText(settingsKey, QString::fromLatin1(word) + QString::number(n), def)
                    == def)
                    break;
                ++found;
            }
        }
    }
    if (found != 40)
        state.SkipWithError("the settings were not read back");
}

} // namespace

BENCHMARK(BM_StartupReads)
    ->ArgsProduct({{0, 10000}, {0, 1}})
    ->ArgNames({"extra", "fresh"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadValues)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSubkeys)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->ArgNames({"keys", "reversed"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDeep)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveValue)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
