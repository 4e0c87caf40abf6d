// The command line: the program reads its arguments as the system passes them, each name's
// bytes kept, and answers only "--help" or "--version" alone without starting the window.
#include "fuzzsupport.h"

#include "mainwindow/commandline.h"
#include "platform/files/pathname.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceMessages();
    return 0;
}

// The input is the argument vector after the program's name, each argument ended by a NUL as
// the kernel hands them over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<QByteArrayView> vector = fuzz::split(fuzz::bytes(data, size), '\0');
    if (vector.size() > 1 && vector.back().isEmpty())
        vector.removeLast();
    if (size == 0)
        vector.clear();

    QStringList arguments;
    for (const QByteArrayView argument : vector) {
        arguments.append(platform::fromNativePath(argument));
        fuzz::check(platform::nativePath(arguments.back()) == argument,
                    "an argument names the same bytes it came as");
    }

    const std::optional<QString> text = commandline::informationRequested(arguments);
    const bool help = arguments.size() == 1 && arguments.front() == u"--help";
    const bool version = arguments.size() == 1 && arguments.front() == u"--version";
    fuzz::check(text.has_value() == (help || version), "only a lone option is answered");
    if (help)
        fuzz::check(*text == commandline::usageText(), "--help prints the usage");
    if (version)
        fuzz::check(*text == commandline::versionText(), "--version prints the version");
    return 0;
}
