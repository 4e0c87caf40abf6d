#include "preview/planmodel.h"

#include "platform/files/pathname.h"

#include <QGuiApplication>
#include <QPalette>

PlanModel::PlanModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void PlanModel::setPlan(const QStringList &currentNames, const QList<RenameOutcome> &plan,
                        const QString &targetFolderShown, PlanStage stage)
{
    beginResetModel();
    m_names = currentNames;
    m_plan = plan;
    m_folderShown = targetFolderShown;
    m_stage = stage;
    endResetModel();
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
    return parent.isValid() ? 0 : int(m_plan.size());
}

int PlanModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString PlanModel::text(int row, int column) const
{
    const RenameOutcome &outcome = m_plan.at(row);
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

QVariant PlanModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const RenameOutcome &outcome = m_plan.at(row);
    const bool warning = planKind(outcome) == PlanKind::Replaces;

    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text(row, index.column());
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
        if (warning && index.column() == WhatHappensColumn)
            return tr("Warning: %1").arg(text(row, index.column()));
        return {};
    case Qt::AccessibleDescriptionRole:
        if (!warning)
            return {};
        return m_stage == PlanStage::Done
            ? tr("Warning: this file replaced another file permanently")
            : tr("Warning: this file replaces another file permanently");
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
