/*
 * Records each user-interaction and main-window call as a UIEvent in events, and answers from the
 * public script: queues, form handlers and flags. The query methods then filter events by kind.
 * When realModalBoxes is set, MsgBox and AskYesNo also show real QtUserInteraction boxes through
 * showReal. showReal arms a zero-delay timer, and closeRealBox uses it to find the active modal
 * QMessageBox, run whileBoxOpen and close the box with the scripted button. Serial numbers in
 * m_realBoxes stop a leftover closer from closing a later box.
 */
#include "RecordingUI.h"

#include "QtUserInteraction.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

const QStringList& RecordingUI::mainWindowKinds()
{
    // mainWindowCalls filters on this list, so it must hold every kind a MainWindowPort override
    // records; ExchangeRate records nothing and is not listed.
    static const QStringList k = {QStringLiteral("FillSessInfo"),
                                  QStringLiteral("AccChange"),
                                  QStringLiteral("MethodChange"),
                                  QStringLiteral("SetEnabled"),
                                  QStringLiteral("StartGrid"),
                                  QStringLiteral("Return_to_traffic"),
                                  QStringLiteral("Return_To_CostElements"),
                                  QStringLiteral("PopulateTraffic"),
                                  QStringLiteral("PopulateCosts"),
                                  QStringLiteral("PopulateUnitCosts"),
                                  QStringLiteral("PopulateTariffs"),
                                  QStringLiteral("PopulateSimulParams"),
                                  QStringLiteral("ClearSessionHeader"),
                                  QStringLiteral("SetStatusBarLeftText"),
                                  QStringLiteral("SetStatusBarBold"),
                                  QStringLiteral("SetAdministrator"),
                                  QStringLiteral("AppendTrace"),
                                  QStringLiteral("SetSecurityText"),
                                  QStringLiteral("RefreshLanguage")};
    return k;
}

void RecordingUI::record(const QString& kind, const QString& text, const QString& title)
{
    // The event gets no properties, modal false and the icon None.
    events.append(UIEvent{kind, text, title, {}});
}

QStringList RecordingUI::kinds() const
{
    QStringList out;
    for (const UIEvent& e : events)
        out << e.kind;
    return out;
}

static QStringList textsOf(const QList<UIEvent>& events, const QString& kind)
{
    QStringList out;
    for (const UIEvent& e : events)
        if (e.kind == kind)
            out << e.text;
    return out;
}

QStringList RecordingUI::messages() const
{
    return textsOf(events, QStringLiteral("MsgBox"));
}

// Uses the same filter as messages, so the two lists line up entry for entry.
QList<qorUI::Icon> RecordingUI::messageIcons() const
{
    QList<qorUI::Icon> out;
    for (const UIEvent& e : events)
        if (e.kind == QLatin1String("MsgBox"))
            out << e.icon;
    return out;
}

QStringList RecordingUI::questions() const
{
    return textsOf(events, QStringLiteral("AskYesNo"));
}

QStringList RecordingUI::forms() const
{
    return textsOf(events, QStringLiteral("ShowForm"));
}

QStringList RecordingUI::mainWindowCalls() const
{
    QStringList out;
    for (const UIEvent& e : events)
        if (mainWindowKinds().contains(e.kind))
            out << e.kind;
    return out;
}

int RecordingUI::count(const QString& kind) const
{
    int n = 0;
    for (const UIEvent& e : events)
        n += e.kind == kind ? 1 : 0;
    return n;
}

void RecordingUI::MsgBox(const QString& text, const QString& title, qorUI::Icon icon)
{
    // Only the recorded title falls back to AppTitle; the real box gets the title as passed.
    record(QStringLiteral("MsgBox"), text, title.isEmpty() ? qorUI::AppTitle() : title);
    events.last().icon = icon;
    if (onMessage)
        onMessage(text);
    if (realModalBoxes)
        showReal([&] { QtUserInteraction().MsgBox(text, title, icon); }, QMessageBox::Ok);
}

bool RecordingUI::AskYesNo(const QString& text, const QString& title, bool defaultYes)
{
    record(QStringLiteral("AskYesNo"), text, title.isEmpty() ? qorUI::AppTitle() : title);
    // The scripted answer is taken from the queue even when a real box is shown; it then chooses
    // the button the box is closed with.
    const bool yes = yesNoAnswers.isEmpty() ? defaultYes : yesNoAnswers.dequeue();
    if (!realModalBoxes)
        return yes;
    bool answered = yes;
    showReal([&] { answered = QtUserInteraction().AskYesNo(text, title, defaultYes); },
             yes ? QMessageBox::Yes : QMessageBox::No);
    return answered;
}

void RecordingUI::showReal(const std::function<void()>& show, int answer)
{
    const int serial = ++m_realBoxes;
    // show() blocks in the box's own event loop, and that loop is what fires this timer.
    QTimer::singleShot(0, [this, serial, answer] { closeRealBox(serial, answer); });
    show();
    // After this increment the serial given to the closer no longer matches. For example, the
    // first box has serial 1 and m_realBoxes becomes 2 when it closes, so a pending retry with
    // serial 1 returns and the next box gets serial 3.
    ++m_realBoxes; // a closer still waiting has nothing more to close
}

void RecordingUI::closeRealBox(int serial, int answer)
{
    if (serial != m_realBoxes)
        return;
    // The box is looked for once its own event loop runs.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The box may not be up when the timer first fires, so the check is retried every 10 ms until
    // a visible modal QMessageBox is found.
    if (!box || !box->isVisible()) {
        QTimer::singleShot(10, [this, serial, answer] { closeRealBox(serial, answer); });
        return;
    }
    if (whileBoxOpen)
        whileBoxOpen(box);
    // Ends the box's event loop with the Ok, Yes or No code that showReal passed on.
    box->done(answer);
}

qorUI::Answer RecordingUI::AskYesNoOrClose(const QString& text, const QString& title, bool defaultYes)
{
    // The flag is used once; this path takes nothing from yesNoAnswers and shows no real box.
    if (closeNextQuestion) {
        closeNextQuestion = false;
        record(QStringLiteral("AskYesNo"), text, title.isEmpty() ? qorUI::AppTitle() : title);
        events.last().properties.insert(QStringLiteral("closable"), true);
        return qorUI::Answer::Closed;
    }
    const bool yes = AskYesNo(text, title, defaultYes);
    // Marks the last event as closable, so it reads the same as the event recorded by the closed
    // branch.
    events.last().properties.insert(QStringLiteral("closable"), true);
    return yes ? qorUI::Answer::Yes : qorUI::Answer::No;
}

QString RecordingUI::GetOpenFileName(const QString& title, const QString& dir, const QString&)
{
    // The filter is ignored and the dialog's directory is kept as the "dir" property; an empty
    // queue returns an empty name.
    events.append(UIEvent{QStringLiteral("GetOpenFileName"), QString(), title, {{QStringLiteral("dir"), dir}}});
    return openFileNames.isEmpty() ? QString() : openFileNames.dequeue();
}

QString RecordingUI::GetSaveFileName(const QString& title, const QString& dir, const QString&)
{
    events.append(UIEvent{QStringLiteral("GetSaveFileName"), QString(), title, {{QStringLiteral("dir"), dir}}});
    return saveFileNames.isEmpty() ? QString() : saveFileNames.dequeue();
}

int RecordingUI::ShowForm(const QString& formName, const QString& mode, bool modal, const QVariantMap& properties)
{
    // The form mode goes in the event's title field. A handler's result wins; otherwise the result
    // is 1 for a form in knownForms and -1 for any other.
    events.append(UIEvent{QStringLiteral("ShowForm"), formName, mode, properties, modal});
    if (auto it = formHandlers.constFind(formName); it != formHandlers.constEnd())
        return (*it)(mode, properties);
    return knownForms.contains(formName) ? 1 : -1;
}

void RecordingUI::EndProgram(int exitCode)
{
    // Only records the exit code as text; the program keeps running.
    record(QStringLiteral("EndProgram"), QString::number(exitCode));
}

void RecordingUI::BeginProgress(const QString& title, const QString& text, qint64 maximum)
{
    record(QStringLiteral("BeginProgress"), text, title);
    events.last().properties.insert(QStringLiteral("maximum"), maximum);
    // Clearing the steps makes cancelAtStep count from 1 again for each progress.
    progressSteps.clear();
}

bool RecordingUI::StepProgress(qint64 value)
{
    progressSteps << value;
    if (onStep)
        onStep(value);
    // For example, with cancelAtStep 3, steps 1 and 2 return true and step 3 and every later step
    // return false; a cancelAtStep of 0 cancels from the first step.
    return cancelAtStep < 0 || progressSteps.size() < cancelAtStep;
}

void RecordingUI::SetProgressMaximum(qint64 maximum)
{
    record(QStringLiteral("ProgressMaximum"));
    events.last().properties.insert(QStringLiteral("maximum"), maximum);
}

void RecordingUI::SetProgressText(const QString& text)
{
    record(QStringLiteral("ProgressText"), text);
    if (onProgressText)
        onProgressText(text);
}

void RecordingUI::EndProgress()
{
    record(QStringLiteral("EndProgress"));
}
