#pragma once
// frmHelp: the help window. A browser over the help pages of the current
// language, opened at their contents page, with Back, Forward and Contents.
// It stays open beside the main window; the program has one.

#include "TalvenForm.h"

#include <QUrl>

class QTextBrowser;

namespace Ui {
class frmHelp;
}

class frmHelp : public TalvenForm {
    Q_OBJECT
    // The contents page; setting it shows it.
    Q_PROPERTY(QUrl Contents READ Contents WRITE setContents)
public:
    explicit frmHelp(QWidget* parent = nullptr);
    ~frmHelp() override;

    QUrl Contents() const { return m_contents; }
    void setContents(const QUrl& url);

    QTextBrowser* Browser() const;

    void Form_Activate() override;

private:
    Ui::frmHelp* ui;
    QUrl m_contents;
};
