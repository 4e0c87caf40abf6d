#pragma once

#include <QLineEdit>

#include <optional>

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

    // Makes the box a number field, stepped by arrows beside it, from `minimum` to `maximum`:
    // assistive technology sees a spin button whose value is the number shown, hears each
    // change of it, and may set it. The text itself is still whatever is typed.
    void setNumberRange(qint32 minimum, qint32 maximum);
    bool isNumberField() const { return m_numberField; }
    qint32 minimum() const { return m_minimum; }
    qint32 maximum() const { return m_maximum; }
    // The number the text shows, read as Val reads it ("12abc" is 12, text without a number 0);
    // nullopt where the text cannot be read as a number.
    std::optional<double> number() const;

signals:
    void Change();

private:
    void tellValue();

    bool m_numberField = false;
    qint32 m_minimum = 0;
    qint32 m_maximum = 0;
};

} // namespace platform
