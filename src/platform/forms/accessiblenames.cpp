#include "platform/forms/accessiblenames.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

namespace platform {

QString spokenCaption(const QString &caption)
{
    QString spoken;
    spoken.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            ++i;
            if (i == caption.size())
                break;
        }
        spoken += caption[i];
    }
    return spoken;
}

void nameMenuBar(QMenuBar &bar)
{
    bar.setAccessibleName(QCoreApplication::translate("MenuBar", "Menu bar"));
    for (const QAction *action : bar.actions()) {
        if (QMenu *menu = action->menu())
            menu->setAccessibleName(spokenCaption(menu->title()));
    }
}

} // namespace platform
