#include "QtUserInteraction.h"

#include "TalvenForm.h"
#include "modUtility.h"
#include "qorTrans.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>

#include <limits>

namespace {

QMessageBox::Icon toQt(qorUI::Icon icon)
{
    switch (icon) {
    case qorUI::Icon::Information:
        return QMessageBox::Information;
    case qorUI::Icon::Warning:
        return QMessageBox::Warning;
    case qorUI::Icon::Critical:
        return QMessageBox::Critical;
    case qorUI::Icon::Question:
        return QMessageBox::Question;
    case qorUI::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QString titleOr(const QString& title)
{
    return title.isEmpty() ? qorUI::AppTitle() : title;
}

// The extension of a filter that names one, "Qor Files (*.qor)" -> "qor".
QString extensionOf(const QString& filter)
{
    const qsizetype open = filter.indexOf(QLatin1String("(*."));
    const qsizetype close = filter.indexOf(QLatin1Char(')'), open);
    if (open < 0 || close < 0 || filter.indexOf(QLatin1Char('('), open + 1) >= 0)
        return QString();
    const QString ext = filter.mid(open + 3, close - open - 3);
    for (const QChar c : ext)
        if (!c.isLetterOrNumber())
            return QString();
    return ext;
}

// What a step counts for in the progress dialog, which counts in int.
qint64 scaleFor(qint64 maximum)
{
    qint64 scale = 1;
    while (maximum / scale > std::numeric_limits<int>::max())
        scale *= 2;
    return scale;
}

// The text as a box shows it: a run of characters without a blank (a
// number or a name from a file) can be broken every so often, as a label
// breaks lines only at blanks and would cut such a run off at its edge.
QString breakable(const QString& text)
{
    constexpr int kRun = 60;
    QString out;
    out.reserve(text.size() + text.size() / kRun);
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kRun && !c.isLowSurrogate()) {
            out += QChar(0x200B); // a zero-width break opportunity
            run = 1;
        }
        out += c;
    }
    return out;
}

// A Yes/No question. A message box takes Escape and its close button as No;
// a question that can be closed takes them as neither, and says so.
class QuestionBox final : public QMessageBox {
public:
    QuestionBox(const QString& text, const QString& title, bool defaultYes, bool closable)
        : QMessageBox(QMessageBox::Question, title, breakable(text), QMessageBox::Yes | QMessageBox::No,
                      QApplication::activeWindow()),
          m_closable(closable)
    {
        setTextFormat(Qt::PlainText);
        setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    }

    // Whether the question was closed without an answer.
    bool Closed() const { return m_closed; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (m_closable && event->matches(QKeySequence::Cancel)) {
            close();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    // Reached by Escape (above) and by the window's close button, not by a
    // button of the box.
    void closeEvent(QCloseEvent* event) override
    {
        QMessageBox::closeEvent(event);
        m_closed = m_closable && !isVisible();
    }

private:
    const bool m_closable;
    bool m_closed = false;
};

} // namespace

void QtUserInteraction::MsgBox(const QString& text, const QString& title, qorUI::Icon icon)
{
    QMessageBox box(toQt(icon), titleOr(title), breakable(text), QMessageBox::Ok, QApplication::activeWindow());
    // Messages carry names, file names and the server's texts: never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtUserInteraction::AskYesNo(const QString& text, const QString& title, bool defaultYes)
{
    QuestionBox box(text, titleOr(title), defaultYes, false);
    return box.exec() == QMessageBox::Yes;
}

qorUI::Answer QtUserInteraction::AskYesNoOrClose(const QString& text, const QString& title, bool defaultYes)
{
    QuestionBox box(text, titleOr(title), defaultYes, true);
    // A box that ended without Yes or No pressed (closed, or its event loop
    // ended from outside) gave no answer.
    const int button = box.exec();
    if (box.Closed() || (button != QMessageBox::Yes && button != QMessageBox::No))
        return qorUI::Answer::Closed;
    return button == QMessageBox::Yes ? qorUI::Answer::Yes : qorUI::Answer::No;
}

QString QtUserInteraction::GetOpenFileName(const QString& title, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, dir, filter);
}

QString QtUserInteraction::GetSaveFileName(const QString& title, const QString& dir, const QString& filter)
{
    // A name typed without an extension gets the filter's, so that the one
    // question about a file that exists is about the file that will be
    // written. It is asked here, its file name shown as text; No opens the
    // dialog again.
    QFileDialog dialog(QApplication::activeWindow(), title, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(extensionOf(filter));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        const QString file = dialog.selectedFiles().constFirst();
        if (!QFileInfo::exists(file) ||
            AskYesNo(modUtility::FillPlaceholders(qorTrans::GetMessage(qorUI::kReplaceFileMessage),
                                                  {QDir::toNativeSeparators(file)}),
                     QString(), false))
            return file;
    }
}

int QtUserInteraction::ShowForm(const QString& formName, const QString& mode, bool modal, const QVariantMap& properties)
{
    return qorForms::Show(formName, mode, modal, properties);
}

void QtUserInteraction::EndProgram(int exitCode)
{
    // Queued, so that it also ends a program whose event loop has not
    // started yet; the windows go at once, so nothing more can be clicked.
    QTimer::singleShot(0, qApp, [exitCode] { QCoreApplication::exit(exitCode); });
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
}

// The window of long work. Its Cancel (the button, Escape, the window's close
// button) only notes the cancel: QProgressDialog's own hides the window, and
// a window shown again while the work undoes what it did, the program held,
// is drawn under a window manager only once the program answers again, after
// the undoing. So the window stays where it is, as it is drawn, and shows
// what the work says next.
class QtUserInteraction::ProgressWindow final : public QProgressDialog {
public:
    ProgressWindow(const QString& text, int maximum, QWidget* parent)
        : QProgressDialog(QString(), QString(), 0, maximum, parent),
          m_label(new QLabel(this)),
          m_cancel(new QPushButton(QProgressDialog::tr("Cancel"), this))
    {
        m_label->setAlignment(
            Qt::Alignment(style()->styleHint(QStyle::SH_ProgressDialog_TextLabelAlignment, nullptr, this)));
        setLabel(m_label);
        setLabelText(text);
        setCancelButton(m_cancel);
        disconnect(this, &QProgressDialog::canceled, this, nullptr);
        connect(this, &QProgressDialog::canceled, this, &ProgressWindow::noteCancel);
    }

    bool Cancelled() const { return m_cancelled; }

    // Shows `text`, painted before the call returns. After a cancel there is
    // nothing left to cancel: the Cancel button goes, and the text takes its
    // room, wrapped within the window, which keeps its place and size: the
    // window manager would move or grow it only while the program answers,
    // and the undoing holds the program.
    void ShowText(const QString& text)
    {
        if (!m_cancelled) {
            setLabelText(text);
        } else {
            const QSize kept = size();
            setCancelButton(nullptr);
            m_label->setWordWrap(true);
            m_label->setText(text);
            resize(kept); // whatever the dialog made of a button less
            QResizeEvent same(kept, kept);
            QProgressDialog::resizeEvent(&same); // lays out what is left
        }
        if (isVisible()) {
            repaint();
            // Sends the paint to the window system; no input, the work goes
            // on at once.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }

protected:
    // Escape without a Cancel button, and the window's close button.
    void reject() override { noteCancel(); }

private:
    // The cancel is taken, and says so at once: the work may turn to its
    // undoing before the window is painted again.
    void noteCancel()
    {
        m_cancelled = true;
        if (m_cancel) {
            m_cancel->setEnabled(false);
            m_cancel->repaint();
        }
    }

    QLabel* m_label;
    QPointer<QPushButton> m_cancel; // gone once the work undoes
    bool m_cancelled = false;
};

void QtUserInteraction::BeginProgress(const QString& title, const QString& text, qint64 maximum)
{
    EndProgress();
    m_scale = scaleFor(maximum);
    m_progress = new ProgressWindow(text, int(maximum / m_scale), QApplication::activeWindow());
    // Its text names files and sessions: shown as text, as every form's labels.
    qorForms::ShowLabelsAsText(m_progress);
    m_progress->setWindowTitle(titleOr(title));
    m_progress->setWindowModality(Qt::ApplicationModal);
    // Short work shows nothing; longer work shows the dialog after half a second.
    m_progress->setMinimumDuration(500);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setValue(0);
    m_sinceEvents.start();
}

bool QtUserInteraction::StepProgress(qint64 value)
{
    if (!m_progress)
        return true;
    // The work runs on the GUI thread: let the window breathe (repaint,
    // Cancel) every 50 ms at most, so that the steps themselves stay cheap.
    if (m_sinceEvents.elapsed() >= 50) {
        m_progress->setValue(int(value / m_scale));
        QCoreApplication::processEvents();
        m_sinceEvents.restart();
    }
    return !m_progress->Cancelled();
}

void QtUserInteraction::SetProgressMaximum(qint64 maximum)
{
    if (!m_progress)
        return;
    m_scale = scaleFor(maximum);
    m_progress->setMaximum(int(maximum / m_scale));
}

void QtUserInteraction::SetProgressText(const QString& text)
{
    if (m_progress)
        m_progress->ShowText(text);
}

void QtUserInteraction::EndProgress()
{
    if (m_progress) {
        // Not close(): closing the window is one of the ways to cancel.
        m_progress->hide();
        delete m_progress.data();
    }
}
