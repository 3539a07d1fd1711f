/*
 * Answers each dialog from a queue the test filled in advance, after recording the request. A test
 * can then check both what was asked and what the code did with the answer.
 */
#include "scripteddialogs.h"

#include <QTest>

namespace testing {

int ScriptedDialogs::message(const QString &text, const QString &caption, common::Buttons buttons, common::Icon icon)
{
    // An empty caption is stored as the default caption, so tests that compare captions never see
    // an empty one.
    messages.append({text, caption.isEmpty() ? common::defaultCaption() : caption, buttons, icon});
    if (m_answers.isEmpty()) {
        // qFail marks the test as failed but does not leave this function, so Cancel is still
        // returned to the code under test.
        QTest::qFail(qPrintable(QStringLiteral("unexpected message box: ") + text), __FILE__, __LINE__);
        return common::AnswerCancel;
    }
    return m_answers.dequeue();
}

common::FileChoice ScriptedDialogs::openFile(const common::FileRequest &request)
{
    openRequests.append(request);
    if (m_opens.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected open dialog: ") + request.title), __FILE__, __LINE__);
        return {};
    }
    return m_opens.dequeue();
}

common::FileChoice ScriptedDialogs::saveFile(const common::FileRequest &request)
{
    saveRequests.append(request);
    if (m_saves.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected save dialog: ") + request.title), __FILE__, __LINE__);
        return {};
    }
    return m_saves.dequeue();
}

int ScriptedDialogs::code(Reply reply)
{
    switch (reply) {
    case Reply::Yes: return common::AnswerYes;
    case Reply::No: return common::AnswerNo;
    case Reply::Cancel: return common::AnswerCancel;
    case Reply::NotAsked: break;
    }
    return common::AnswerCancel;
}

} // namespace testing
