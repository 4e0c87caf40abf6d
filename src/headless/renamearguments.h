#pragma once

#include "rename/renameoptions.h"

#include <QString>
#include <QStringList>

#include <optional>

// The command line of a rename without the window:
//   varnoke --rename NAME [--next N] [--increment N] [--digits N]
//           [--policy overwrite|next|highest] [--move-to DIR] [--dry-run] [--] ITEM...
struct RenameArguments
{
    QString name; // the new name's stub, as given
    qint32 next = 1;
    qint32 increment = 1;
    std::optional<int> digits; // no padding unless asked for
    DuplicatePolicy policy = DuplicatePolicy::NextAvailable;
    std::optional<QString> moveTo;
    bool dryRun = false;
    QStringList items; // as given, in order
};

// Whether the arguments after the program's name ask for a rename without the window: their
// first is --rename (or --rename=NAME). Every other command line is as it was.
bool isRenameCommand(const QStringList &arguments);

// The arguments read, or what is wrong with them in words. Options take their value as the
// next argument or after "=" (--next 5, --next=5), are read up to the first "--" wherever they
// stand among the items, and a later one wins; every other argument that begins with "-" and is
// more than "-" is a usage error rather than a file, so that a mistyped --dry-run can never run
// the batch. Numbers are decimal, in the 32-bit range; --digits is 0 to 255, as a name has at
// most 255 bytes. The name may be neither empty nor blank only.
struct ParsedRenameArguments
{
    std::optional<RenameArguments> arguments;
    QString error; // empty when arguments are read
};
ParsedRenameArguments parseRenameArguments(const QStringList &arguments);

// The short synopsis a usage error ends with, ending in a line break.
QString renameSynopsis();
