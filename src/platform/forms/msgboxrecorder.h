#pragma once

#include <QList>
#include <QString>

#include "platform/forms/msgbox.h"

namespace platform {

// For tests: while it lives, every message box is recorded instead of shown, and answered with
// the next queued answer, or the box's default button once the queue is empty.
class MsgBoxRecorder
{
public:
    struct Box
    {
        QString prompt;
        int buttons = 0;
        QString title; // as it would be shown
    };

    MsgBoxRecorder();
    ~MsgBoxRecorder();
    MsgBoxRecorder(const MsgBoxRecorder &) = delete;
    MsgBoxRecorder &operator=(const MsgBoxRecorder &) = delete;

    void queueAnswer(int answer) { m_answers.append(answer); }
    const QList<Box> &boxes() const { return m_boxes; }
    void clear() { m_boxes.clear(); }

private:
    QList<Box> m_boxes;
    QList<int> m_answers;
    MsgBoxHandler m_previous;
};

} // namespace platform
