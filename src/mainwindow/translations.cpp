#include "mainwindow/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

// The built translations, held as resources in the program.
constexpr auto kOwnTranslations = QLatin1StringView(":/i18n");

} // namespace

QString installTranslations(QCoreApplication &application, const QLocale &locale)
{
    // QTranslator::load(QLocale) would walk the whole list and take German for "en_US:de";
    // the first language wins here, and English is the texts themselves.
    for (const QString &language : locale.uiLanguages()) {
        const QLocale wanted(language);
        if (wanted.language() == QLocale::English || wanted.language() == QLocale::C)
            return QString();
        auto own = std::make_unique<QTranslator>(&application);
        if (!own->load(wanted, QStringLiteral("varnoke"), QStringLiteral("_"), kOwnTranslations))
            continue;
        QCoreApplication::installTranslator(own.release());
        auto qt = std::make_unique<QTranslator>(&application);
        if (qt->load(wanted, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt.release());
        }
        return language;
    }
    return QString();
}
