#include "platform/forms/msgboxrecorder.h"

#include <utility>

namespace platform {

MsgBoxRecorder::MsgBoxRecorder()
{
    m_previous = setMsgBoxHandler([this](const QString &prompt, int buttons, const QString &title) {
        m_boxes.append(Box{prompt, buttons, title});
        return m_answers.isEmpty() ? msgBoxDefaultAnswer(buttons) : m_answers.takeFirst();
    });
}

MsgBoxRecorder::~MsgBoxRecorder()
{
    setMsgBoxHandler(std::move(m_previous));
}

} // namespace platform
