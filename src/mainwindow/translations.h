#pragma once

#include <QLocale>

class QCoreApplication;

// Installs the program's translation for the first of the locale's languages that has one,
// with Qt's own for the same language (the standard buttons and dialogs), as translators owned
// by the application. The texts in the sources are English: a language list that reaches
// English before any translated language keeps them. Returns the language chosen, or an empty
// text when the English texts stay.
QString installTranslations(QCoreApplication &application,
                            const QLocale &locale = QLocale::system());
