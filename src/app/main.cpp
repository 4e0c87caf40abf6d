#include "mainwindow/frmRename.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnoke"));
    QApplication::setOrganizationName(QStringLiteral("Varnoke Project"));
    QApplication::setApplicationVersion(QStringLiteral(VARNOKE_VERSION));

    frmRename window;
    window.show();

    // The smoke test starts the real executable and expects it to come up and go away by itself.
    if (qEnvironmentVariableIsSet("VARNOKE_QUIT_AFTER_START"))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);

    return app.exec();
}
