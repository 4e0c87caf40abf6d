#pragma once

#include <QStringList>

#include <functional>

class QWidget;

// The arguments after the program's name, each as the system passed it. Names are bytes: one
// that is not UTF-8 keeps them, so it still names its file.
QStringList argumentItems(int argc, char *argv[]);

// "--help" and "--version" print their text and answer true: the program ends then.
bool answeredInformation(const QStringList &arguments);

// Called once with the main window when it is shown, before the event loop runs.
using WindowShown = std::function<void(QWidget &window)>;

// The window on the toolkit, from the start to the end of its event loop, opened on what
// argv[1...] name; everything it made is gone when it returns. A batch's message that offers
// Undo keeps the program until the offer is over. Returns the program's exit status. `shown`,
// where given, hears of the window as it appears; the program itself passes nothing.
int runWindow(int argc, char *argv[], const WindowShown &shown = {});
