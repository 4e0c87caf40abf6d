#include "preview/planmodel.h"

#include "platform/files/pathname.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QStringList>
#include <QStyle>

PlanModel::PlanModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void PlanModel::setPlan(const QStringList &currentNames, const QList<RenameOutcome> &plan,
                        const QString &targetFolderShown, PlanStage stage)
{
    beginResetModel();
    m_names = currentNames;
    m_plan = plan;
    m_series.reset();
    m_folderShown = targetFolderShown;
    m_stage = stage;
    endResetModel();
}

void PlanModel::setSeries(const QStringList &currentNames, const FreeSeries &series,
                          const QString &targetFolderShown, PlanStage stage)
{
    beginResetModel();
    m_names = currentNames;
    m_plan = QList<RenameOutcome>();
    m_series = series;
    m_folderShown = targetFolderShown;
    m_stage = stage;
    endResetModel();
}

RenameOutcome PlanModel::outcome(int row) const
{
    return m_series ? m_series->outcome(row, m_names.at(row)) : m_plan.at(row);
}

void PlanModel::clear()
{
    setPlan({}, {});
}

QColor PlanModel::warningBackground(const QPalette &palette)
{
    // A quarter to a third of amber over the base: pale on a light base, deep brown on a dark
    // one, and in both the text colour keeps its contrast.
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor amber(255, 170, 0);
    const qreal share = base.lightnessF() < 0.5 ? 0.35 : 0.3;
    return QColor::fromRgbF(float(base.redF() * (1 - share) + amber.redF() * share),
                            float(base.greenF() * (1 - share) + amber.greenF() * share),
                            float(base.blueF() * (1 - share) + amber.blueF() * share));
}

QColor PlanModel::warningForeground(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Text);
}

int PlanModel::rowCount(const QModelIndex &parent) const
{
    // A table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_series ? m_names.size() : m_plan.size());
}

int PlanModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString PlanModel::text(int row, int column, const RenameOutcome &outcome) const
{
    switch (column) {
    case NameColumn:
        return row < m_names.size() ? platform::displayName(m_names.at(row)) : QString();
    case NewNameColumn:
        return platform::displayName(outcome.newName);
    case WhatHappensColumn:
        return whatHappens(outcome, m_folderShown, m_stage);
    default:
        return {};
    }
}

QVariant PlanModel::warningMark() const
{
    // The theme's, as the desktop's own dialogs show it, else the style's.
    if (m_warningMark.isNull()) {
        m_warningMark = QIcon::fromTheme(
            QStringLiteral("dialog-warning"),
            QApplication::style()
                ? QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)
                : QIcon());
    }
    return m_warningMark;
}

QVariant PlanModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const int column = index.column();
    const RenameOutcome outcome = this->outcome(row);
    const bool replaces = planKind(outcome) == PlanKind::Replaces;
    const bool outgrows = numberOutgrows(outcome, m_padding);
    const bool warning = replaces || outgrows;
    // The mark goes where the outcome is told: the last column takes the room the view has left,
    // so the mark never crowds a name out of its column.
    const bool warnsHere = warning && column == WhatHappensColumn;

    switch (role) {
    case Qt::DisplayRole:
        return text(row, column, outcome);
    case Qt::ToolTipRole:
        if (outgrows)
            return QString(text(row, column, outcome) + u'\n' + numberOutgrowsText(m_padding));
        return text(row, column, outcome);
    case Qt::DecorationRole:
        if (warnsHere)
            return warningMark();
        return {};
    case OutcomeRole:
        return QVariant::fromValue(outcome);
    case KindRole:
        return int(planKind(outcome));
    case WarningRole:
        return warning;
    case Qt::BackgroundRole:
        if (warning)
            return warningBackground(QGuiApplication::palette());
        return {};
    case Qt::ForegroundRole:
        if (warning)
            return warningForeground(QGuiApplication::palette());
        return {};
    case Qt::AccessibleTextRole:
        if (warnsHere)
            return tr("Warning: %1").arg(text(row, column, outcome));
        return {};
    case Qt::AccessibleDescriptionRole: {
        if (!warning)
            return {};
        QStringList said;
        if (replaces) {
            said << (m_stage == PlanStage::Done
                         ? tr("Warning: this file replaced another file permanently")
                         : tr("Warning: this file replaces another file permanently"));
        }
        if (outgrows) {
            QString why = numberOutgrowsText(m_padding);
            why[0] = why[0].toLower();
            said << tr("Warning: %1").arg(why);
        }
        return said.join(QStringLiteral(". "));
    }
    default:
        return {};
    }
}

QVariant PlanModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return tr("Name");
    case NewNameColumn:
        return tr("New name");
    case WhatHappensColumn:
        return tr("What happens");
    default:
        return {};
    }
}
