#pragma once

#include "preview/freeseries.h"
#include "preview/outcometext.h"
#include "rename/renameoutcome.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QStringList>

class QPalette;

// The files of a batch beside what happens to each: its name, its new name and the outcome in
// plain words, one row a file in the batch's order. It holds the lists it is given and nothing
// per row beyond them, so a batch of any size is set with one reset; every text is made when a
// view asks for it. A batch whose new names are all free comes as its series alone: then each
// row's outcome is made when it is asked for, and the model holds nothing of its own per row
// (the names are shared with the list they came from).
//
// A file that replaces another for good, and a file whose new number has more digits than the
// padding chose (its name sorts apart from the series), are warnings: the row is drawn in the
// palette's warning colours, its outcome bears a warning mark, its tooltips say what is wrong,
// and a screen reader hears "warning" with it.
//
// The outcomes may be those of a dry run or those of a batch that ran; the stage only changes the
// tense of the replacement.
class PlanModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NameColumn, NewNameColumn, WhatHappensColumn, ColumnCount };
    enum Role {
        OutcomeRole = Qt::UserRole + 1, // the row's RenameOutcome
        KindRole, // the row's PlanKind, as an int
        WarningRole, // true for a row with a warning: it replaces another file, or its number
                     // outgrows the padding
    };

    explicit PlanModel(QObject *parent = nullptr);

    // `currentNames` are the files' names as they are, one for each outcome of `plan`.
    // `targetFolderShown` is the target folder as the user sees it, named by the rows that move;
    // when empty, those rows name their outcome's folder.
    void setPlan(const QStringList &currentNames, const QList<RenameOutcome> &plan,
                 const QString &targetFolderShown = QString(),
                 PlanStage stage = PlanStage::Planned);
    // The same for a batch whose new names are all free, one name for each file of `series`.
    void setSeries(const QStringList &currentNames, const FreeSeries &series,
                   const QString &targetFolderShown = QString(),
                   PlanStage stage = PlanStage::Planned);
    void clear();
    // How the plans set from now on write their numbers; without it no number outgrows.
    void setPadding(const NumberPadding &padding) { m_padding = padding; }
    const NumberPadding &padding() const { return m_padding; }

    const QStringList &currentNames() const { return m_names; }
    QString targetFolderShown() const { return m_folderShown; }
    PlanStage stage() const { return m_stage; }
    // The outcome of a row, which must exist.
    RenameOutcome outcome(int row) const;

    // The colours of a warning row in `palette`: the base colour tinted towards amber, under the
    // palette's own text colour, so that the row stays readable in a light and a dark palette.
    static QColor warningBackground(const QPalette &palette);
    static QColor warningForeground(const QPalette &palette);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString text(int row, int column, const RenameOutcome &outcome) const;
    QVariant warningMark() const;

    QStringList m_names;
    QList<RenameOutcome> m_plan;
    std::optional<FreeSeries> m_series; // in place of m_plan
    QString m_folderShown;
    PlanStage m_stage = PlanStage::Planned;
    NumberPadding m_padding;
    mutable QIcon m_warningMark; // made when first shown
};
