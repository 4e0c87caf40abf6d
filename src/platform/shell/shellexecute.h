#pragma once

#include <QString>
#include <QStringList>

namespace platform {

constexpr qint32 SW_HIDE = 0;
constexpr qint32 SW_SHOWNORMAL = 1;

// Results of ShellExecuteA at or below 32 are errors.
constexpr qint32 SE_ERR_OOM = 0; // the opener could not be started
constexpr qint32 SE_ERR_FNF = 2; // the file does not exist
constexpr qint32 SE_ERR_NOASSOC = 31; // no application is associated with the file's type
constexpr qint32 kShellExecuteStarted = 42;

// What the shell functions start programs with, and how they ask which application opens a
// type. Tests put their own in place so that nothing is started.
class ShellLauncher
{
public:
    virtual ~ShellLauncher() = default;
    // The desktop file of the default application for a MIME type, empty when there is none.
    virtual QString defaultApplication(const QString &mimeType) = 0;
    // Starts the program detached (never waited for), without a shell; false when it could not
    // be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments,
                               const QString &workingDirectory)
        = 0;
    // The program that offers the desktop's "Open With" choice, empty when the desktop has none.
    virtual QString findProgram(const QString &name) = 0;
};

// The launcher in force: the desktop's own unless a test replaced it. Returns the one replaced;
// nullptr brings the desktop's back.
ShellLauncher *setShellLauncher(ShellLauncher *launcher);
ShellLauncher &shellLauncher();

// Carries out a verb on a document, a folder or a web address by starting the desktop's opener
// for it (xdg-open), detached. "open" (any case) and an empty verb open the item; "explore"
// opens a folder; any other verb has no handler (31). For a path: 2 when it does not exist,
// 31 when no application is associated with its MIME type (nor with a type it derives from).
// More than 32 when the opener was started. Parameters are not passed to a document's
// application, the working directory is the started program's, and the show command has no
// effect.
qint32 ShellExecuteA(const QString &operation, const QString &file, const QString &parameters,
                     const QString &directory, qint32 showCmd);

// Shows the desktop's application chooser for the file, where the desktop offers one (the
// desktop portal's "ask" dialog); false when there is none or it could not be started.
bool OpenWithDialog(const QString &file);

} // namespace platform
