#pragma once
// What the Open and Delete session dialogs share: each showing lists the
// sessions of qorSession::gSessionList afresh (name; last modified as
// qorSession::SessionTimeText writes it) with row gSelectedIndex selected, under a
// header drawn light on dark. OK leaves gDialogOK true and gSelectedIndex the
// selected row; Cancel, Escape and the window's close button leave gDialogOK
// false.

#include "TalvenForm.h"

class QLabel;
class QPushButton;
class QTreeWidget;

class SessionListDialog : public TalvenForm {
    Q_OBJECT
public:
    void Form_Activate() override;

    // The list the user chooses from.
    QTreeWidget* List() const { return m_list; }

protected:
    explicit SessionListDialog(QWidget* parent = nullptr);
    // The controls of the dialog's own design.
    void setUp(QLabel* title, QLabel* header, QTreeWidget* list, QPushButton* ok, QPushButton* cancel);
    // A double-click on a row chooses it as OK would.
    void OkOnDoubleClick();
    void reject() override;
    // Whether OK goes ahead with the session of this row (its shown name
    // given); false leaves the dialog open as it is.
    virtual bool confirmChoice(const QString& /*name*/) { return true; }

private:
    void fillList();
    void ok();

    QLabel* m_title = nullptr;
    QLabel* m_header = nullptr;
    QTreeWidget* m_list = nullptr;
};
