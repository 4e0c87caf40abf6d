#include "preview/freeseries.h"

#include "platform/files/directoryindex.h"
#include "platform/files/pathname.h"
#include "rename/folderaccess.h"
#include "rename/renamenames.h"

#include <QFile>

#include <limits>
#include <unistd.h>

namespace {

QStringView extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : QStringView(name).mid(dot + 1);
}

} // namespace

RenameOutcome FreeSeries::outcome(qsizetype row, const QString &name) const
{
    RenameOutcome renamed;
    renamed.status = RenameStatus::Renamed;
    renamed.raisedFrom = qint32(firstNumber + qint64(row) * increment);
    renamed.newName = naming::seriesName(stub, renamed.raisedFrom, pattern, extensionOf(name));
    renamed.folder = folder;
    return renamed;
}

std::optional<FreeSeries> freeSeries(const RenameSettings &settings, const QString &folder,
                                     const QStringList &names, qint32 firstNumber,
                                     platform::DirectoryIndex &index)
{
    // Renamed in place, every number a new one, none beyond the range.
    if (names.isEmpty() || settings.moveTo || naming::stubLeavesFolder(settings.stub)
        || !settings.increment || *settings.increment == 0)
        return std::nullopt;
    const qint64 lastNumber = qint64(firstNumber) + qint64(names.size() - 1) * *settings.increment;
    if (lastNumber < std::numeric_limits<qint32>::min()
        || lastNumber > std::numeric_limits<qint32>::max())
        return std::nullopt;
    const std::optional<QString> normalized = platform::GetFullPathNameA(folder + u'/');
    if (!normalized)
        return std::nullopt;
    const QString key = normalized->size() > 1 ? normalized->chopped(1) : *normalized;
    // A folder the batch cannot write leaves every file as it is.
    if (::access(QFile::encodeName(key).constData(), W_OK | X_OK) != 0)
        return std::nullopt;

    // No name is near a limit of the system: no unit takes more than three bytes.
    const qsizetype folderBytes = 3 * (key.size() + 1);
    const auto fits = [&](const QString &name) {
        return !name.isEmpty() && 3 * name.size() <= platform::kMaxNameBytes
            && folderBytes + 3 * name.size() < platform::kMaxPathBytes;
    };
    const NumberPadding padding = numberPadding(settings);

    FreeSeries series;
    series.stub = settings.stub;
    series.pattern = naming::zeroPattern(settings.digits);
    series.firstNumber = firstNumber;
    series.increment = *settings.increment;
    series.folder = storedFolderOnDisk(key).value_or(key);
    series.counts.files = names.size();
    series.counts.digits = padding.digits.value_or(0);
    // One check of the folder for all the lookups.
    const platform::DirectoryIndex::Operation once(index);
    RenameOutcome renamed;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        if (!fits(name) || name == QLatin1String(".") || name == QLatin1String("..")
            || name.contains(u'/') || name.contains(QChar(u'\0')))
            return std::nullopt;
        if (const platform::DirectoryIndex::Probe source = index.probe(key, name);
            !source.indexed || !source.exact)
            return std::nullopt;
        renamed = series.outcome(i, name);
        if (!fits(renamed.newName) || index.probe(key, renamed.newName).taken)
            return std::nullopt;
        if (numberOutgrows(renamed, padding))
            ++series.counts.numbersOutgrown;
        if (i == 0)
            series.firstNewName = renamed.newName;
    }
    series.lastNewName = renamed.newName;
    series.counts.byKind[size_t(PlanKind::Renamed)] = names.size();
    return series;
}
