#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's command line. The window reads it as one text, the arguments after the
// program's name, and splits that text into the folder or the files it names.
namespace commandline {

// The items of a command-line text. It starts as one empty item; outside quotes a blank starts
// a new item and a double quote opens quotes; inside quotes everything but the closing double
// quote belongs to the item, blanks included. Quotes are dropped wherever they stand in a word,
// two blanks in a row give an empty item between them, a trailing blank an empty last item, and
// nothing is trimmed. Never empty.
QStringList splitItems(const QString &text);

// The text of the arguments a program was started with: joined by one blank each, an argument
// that holds a blank, or is empty, wrapped in double quotes, so that splitItems gives every
// argument back as it was. (A double quote inside an argument has no way through: it is
// dropped like any other.) No arguments give the empty text.
QString commandText(const QStringList &arguments);

// What the program prints instead of starting when it was asked for it: the usage for
// "--help" and the version line for "--version", each only as the one argument. Every other
// command line is the window's: a file named "--help" is reached as "./--help".
std::optional<QString> informationRequested(const QStringList &arguments);

// The texts themselves, each ending in a line break.
QString usageText();
QString versionText();

} // namespace commandline
