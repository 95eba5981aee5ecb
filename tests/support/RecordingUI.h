#pragma once
// The test side of the user-interaction seam: records every message, question,
// dialog, form and main-window call in order, and answers from a script.

#include "qorMainWindowPort.h"
#include "qorUI.h"

#include <QHash>
#include <QList>
#include <QQueue>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QWidget;

struct UIEvent {
    QString kind;                         // "MsgBox", "AskYesNo", "GetOpenFileName", "GetSaveFileName",
                                          // "ShowForm", "EndProgram", a progress call ("BeginProgress",
                                          // "ProgressMaximum", "ProgressText", "EndProgress"), or a
                                          // main-window operation
    QString text;                         // message or question text, form name, trace line, ...
    QString title;                        // box title, form mode, ...
    QVariantMap properties;               // properties a form was shown with; "dir" of a file dialog
    bool modal = false;                   // a form shown modally
    qorUI::Icon icon = qorUI::Icon::None; // the icon of a message box
};

// A seam that passes every message, question, dialog, form and end of the
// program on to another (the recording one); a test derives from it to put
// the program's own implementation in place of a part of it.
class ForwardingUI : public qorUI::UserInteraction {
public:
    explicit ForwardingUI(qorUI::UserInteraction& to) : m_to(to) {}
    void MsgBox(const QString& text, const QString& title, qorUI::Icon icon) override
    {
        m_to.MsgBox(text, title, icon);
    }
    bool AskYesNo(const QString& text, const QString& title, bool defaultYes) override
    {
        return m_to.AskYesNo(text, title, defaultYes);
    }
    QString GetOpenFileName(const QString& title, const QString& dir, const QString& filter) override
    {
        return m_to.GetOpenFileName(title, dir, filter);
    }
    QString GetSaveFileName(const QString& title, const QString& dir, const QString& filter) override
    {
        return m_to.GetSaveFileName(title, dir, filter);
    }
    int ShowForm(const QString& formName, const QString& mode, bool modal, const QVariantMap& properties) override
    {
        return m_to.ShowForm(formName, mode, modal, properties);
    }
    void EndProgram(int exitCode) override { m_to.EndProgram(exitCode); }

private:
    qorUI::UserInteraction& m_to;
};

class RecordingUI final : public qorUI::UserInteraction, public qorUI::MainWindowPort {
public:
    using FormHandler = std::function<int(const QString& mode, const QVariantMap& properties)>;

    // --- What happened --------------------------------------------------
    QList<UIEvent> events;
    // The kinds of all events, in order.
    QStringList kinds() const;
    // The texts of the message boxes, in order.
    QStringList messages() const;
    // The icons of the message boxes, in order.
    QList<qorUI::Icon> messageIcons() const;
    // The texts of the Yes/No questions, in order.
    QStringList questions() const;
    // The forms shown, in order.
    QStringList forms() const;
    // The main-window operations called, in order.
    QStringList mainWindowCalls() const;
    int count(const QString& kind) const;
    void clear() { events.clear(); }

    // --- The script -------------------------------------------------------
    // Answers to the next questions, in order; when none is left a question
    // takes its default button.
    QQueue<bool> yesNoAnswers;
    // The next question that can be closed without an answer is closed
    // (Escape, the close button), neither Yes nor No; it takes no answer
    // from yesNoAnswers. Questions that cannot be closed so do not see it.
    bool closeNextQuestion = false;
    QQueue<QString> openFileNames;
    QQueue<QString> saveFileNames;
    // What happens when a form is shown; forms without a handler count as
    // absent from this build (-1) unless `knownForms` lists them (result 1).
    QHash<QString, FormHandler> formHandlers;
    QStringList knownForms;
    // Progress: StepProgress answers false (cancelled) from this step on
    // (counted from 1 within each progress); -1 never cancels.
    int cancelAtStep = -1;
    // The values reported by StepProgress since the last BeginProgress.
    QList<qint64> progressSteps;
    // Called for every step (after recording), e.g. to read how far the work
    // is at that moment.
    std::function<void(qint64 value)> onStep;
    // Called when the progress's text changes (after recording), e.g. to
    // read what the work has left at that moment.
    std::function<void(const QString& text)> onProgressText;
    // Called for every message box (after recording), e.g. to fail a test on
    // an unexpected message.
    std::function<void(const QString& text)> onMessage;
    // Messages and questions are also shown as the program shows them, in
    // real modal boxes (with their own event loop), each closed by a timer
    // with the answer the script gives; `whileBoxOpen` runs while the box is
    // up, before it closes (e.g. the mouse button let go over the blocked
    // window, as a user does after a press that brought a box up).
    bool realModalBoxes = false;
    std::function<void(QWidget* box)> whileBoxOpen;

    // --- UserInteraction ------------------------------------------------
    void MsgBox(const QString& text, const QString& title, qorUI::Icon icon) override;
    bool AskYesNo(const QString& text, const QString& title, bool defaultYes) override;
    // Recorded as "AskYesNo" with the property "closable" true.
    qorUI::Answer AskYesNoOrClose(const QString& text, const QString& title, bool defaultYes) override;
    QString GetOpenFileName(const QString& title, const QString& dir, const QString& filter) override;
    QString GetSaveFileName(const QString& title, const QString& dir, const QString& filter) override;
    int ShowForm(const QString& formName, const QString& mode, bool modal, const QVariantMap& properties) override;
    void EndProgram(int exitCode) override;
    void BeginProgress(const QString& title, const QString& text, qint64 maximum) override;
    bool StepProgress(qint64 value) override;
    // Recorded as "ProgressMaximum" with the property "maximum", and as
    // "ProgressText" with the text.
    void SetProgressMaximum(qint64 maximum) override;
    void SetProgressText(const QString& text) override;
    void EndProgress() override;

    // --- MainWindowPort ---------------------------------------------------
    void FillSessInfo() override { record(QStringLiteral("FillSessInfo")); }
    void AccChange() override { record(QStringLiteral("AccChange")); }
    void MethodChange() override { record(QStringLiteral("MethodChange")); }
    void SetEnabled() override { record(QStringLiteral("SetEnabled")); }
    void StartGrid() override { record(QStringLiteral("StartGrid")); }
    void Return_to_traffic() override { record(QStringLiteral("Return_to_traffic")); }
    void Return_To_CostElements() override { record(QStringLiteral("Return_To_CostElements")); }
    void PopulateTraffic(int method) override { record(QStringLiteral("PopulateTraffic"), QString::number(method)); }
    void PopulateCosts() override { record(QStringLiteral("PopulateCosts")); }
    void PopulateUnitCosts() override { record(QStringLiteral("PopulateUnitCosts")); }
    void PopulateTariffs() override { record(QStringLiteral("PopulateTariffs")); }
    void PopulateSimulParams() override { record(QStringLiteral("PopulateSimulParams")); }
    void ClearSessionHeader() override { record(QStringLiteral("ClearSessionHeader")); }
    void SetStatusBarLeftText(const QString& text) override { record(QStringLiteral("SetStatusBarLeftText"), text); }
    void SetStatusBarBold(bool bold) override
    {
        record(QStringLiteral("SetStatusBarBold"), bold ? QStringLiteral("1") : QStringLiteral("0"));
    }
    void SetAdministrator(bool admin) override
    {
        record(QStringLiteral("SetAdministrator"), admin ? QStringLiteral("1") : QStringLiteral("0"));
    }
    void AppendTrace(const QString& text) override { record(QStringLiteral("AppendTrace"), text); }
    // The header's exchange rate, as the main window would give it.
    QString exchangeRate = QStringLiteral("1");
    QString ExchangeRate() const override { return exchangeRate; }
    void SetSecurityText(const QString& text) override { record(QStringLiteral("SetSecurityText"), text); }
    void RefreshLanguage() override { record(QStringLiteral("RefreshLanguage")); }

    static const QStringList& mainWindowKinds();

private:
    // Shows a real box of the program's own kind and closes it with `answer`.
    void showReal(const std::function<void()>& show, int answer);
    void closeRealBox(int serial, int answer);
    int m_realBoxes = 0;
    void record(const QString& kind, const QString& text = QString(), const QString& title = QString());
};
