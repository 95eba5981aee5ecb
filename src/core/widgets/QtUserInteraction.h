#pragma once
// The Qt side of the user-interaction seam: real message boxes, file dialogs
// and forms.

#include "qorUI.h"

#include <QElapsedTimer>
#include <QPointer>

class QtUserInteraction final : public qorUI::UserInteraction {
public:
    void MsgBox(const QString& text, const QString& title, qorUI::Icon icon) override;
    bool AskYesNo(const QString& text, const QString& title, bool defaultYes) override;
    // Escape and the close button give Closed.
    qorUI::Answer AskYesNoOrClose(const QString& text, const QString& title, bool defaultYes) override;
    QString GetOpenFileName(const QString& title, const QString& dir, const QString& filter) override;
    QString GetSaveFileName(const QString& title, const QString& dir, const QString& filter) override;
    int ShowForm(const QString& formName, const QString& mode, bool modal, const QVariantMap& properties) override;
    void EndProgram(int exitCode) override;
    void BeginProgress(const QString& title, const QString& text, qint64 maximum) override;
    bool StepProgress(qint64 value) override;
    void SetProgressMaximum(qint64 maximum) override;
    // Shown at once, the window repainted before the call returns; after a
    // cancel (which leaves the window where it is, as it is), without the
    // Cancel button, for what the work does next.
    void SetProgressText(const QString& text) override;
    void EndProgress() override;

private:
    class ProgressWindow;
    QPointer<ProgressWindow> m_progress;
    QElapsedTimer m_sinceEvents;
    qint64 m_scale = 1; // QProgressDialog counts in int
};
