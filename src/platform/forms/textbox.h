#pragma once

#include <QLineEdit>

namespace platform {

// A single-line text box. Change is raised whenever the text changes, by typing or because the
// program set Text.
class TextBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit TextBox(QWidget *parent = nullptr);

    QString Text() const { return text(); }
    void setText(const QString &NewVal) { QLineEdit::setText(NewVal); }

signals:
    void Change();
};

} // namespace platform
