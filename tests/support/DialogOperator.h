#pragma once

#include "shared/dialogs/DialogMessageService.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QDialog;
class QWindow;

namespace juntamesa::testing {

// What the cashier does to the next dialog once it takes keys.
struct Answer
{
    enum Kind { Key, RepeatedKey, LateRepeat, Click, Nothing };
    Kind kind = Key;
    Qt::Key key = Qt::Key_Escape;
    const char *button = nullptr; // for Click: the button's object name

    static Answer key_(Qt::Key key) { return {Key, key, nullptr}; }
    static Answer repeated(Qt::Key key) { return {RepeatedKey, key, nullptr}; }
    static Answer lateRepeat(Qt::Key key) { return {LateRepeat, key, nullptr}; }
    static Answer click(const char *button) { return {Click, Qt::Key_unknown, button}; }
    // The dialog is left to whatever the inspection did to it.
    static Answer nothing() { return {Nothing, Qt::Key_unknown, nullptr}; }
};

// The cashier in front of the real dialogs: every message is shown in the real modal box and
// the fiscal menu is the real one; once a dialog is shown and takes keys, the operator sends it
// the next scripted answer through its window, as the keyboard would, and Esc when the script
// has run out. Auto-repeated keys are sent and the operator goes on to the next answer while
// the dialog stays open. It installs itself while it lives and restores what was there before.
class DialogOperator : public QObject
{
public:
    DialogOperator();
    ~DialogOperator() override;
    DialogOperator(const DialogOperator &) = delete;
    DialogOperator &operator=(const DialogOperator &) = delete;

    void script(QList<Answer> answers) { m_answers = std::move(answers); }
    // Looks at each dialog once it takes keys, before it is answered.
    void inspect(std::function<void(QDialog &)> look) { m_inspect = std::move(look); }
    void clear();

    // The texts of the message boxes shown, in order, as their text labels read.
    const QStringList &texts() const { return m_texts; }
    int menus() const { return m_menus; }
    int dialogsShown() const { return m_dialogs; }
    // Answers scripted but not given: a dialog the script expected never came.
    qsizetype answersLeft() const { return m_answers.size(); }

    // Called by the fiscal menu stand-in.
    void countMenu();

private:
    void poll();
    void answer(QDialog &dialog);

    QList<Answer> m_answers;
    QStringList m_texts;
    int m_menus = 0;
    int m_dialogs = 0;
    QPointer<QDialog> m_answering;
    std::function<void(QDialog &)> m_inspect;
    void (*m_previousMenu)() = nullptr;
};

// Sends a key press and release to a window as the platform does, or, auto-repeated, a press
// marked as a repeat to whatever has the focus.
void sendKey(QWindow *window, Qt::Key key, bool autoRepeat = false);
// Sends whatever has the focus one repeat of a held key as X gives it when the repeats reach
// Qt late: a release and a press of one time, neither marked as a repeat.
void sendLateRepeat(Qt::Key key);

} // namespace juntamesa::testing
