// Loading and saving the user hive: one key holding many values, one key holding many subkeys
// (in the order the program writes them and in reverse, as a hand-edited file may have them),
// and a hive nested as deep as a hive may be.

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
        std::exit(1);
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
        std::exit(1);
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

// The key is opened once; each query then loads the whole file once.
void query(benchmark::State &state, const QString &path, const QString &name)
{
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        state.SkipWithError("the key is missing");
        return;
    }
    for (auto _ : state) {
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

} // namespace

BENCHMARK(BM_LoadValues)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSubkeys)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->ArgNames({"keys", "reversed"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDeep)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveValue)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
