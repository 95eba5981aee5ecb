#pragma once
// frmLogin: the dialog every use of the program begins with. It checks a user
// name and password against USERS; on success it sets the current user,
// adapts the main window to the user's role, reopens the user's last session
// and shows the main window. Four failed attempts, Cancel, or closing the
// dialog end the program.

#include "TalvenForm.h"

#include <memory>

#include <QDateTime>

namespace Ui {
class frmLogin;
}

class frmLogin : public TalvenForm {
    Q_OBJECT
    Q_PROPERTY(bool LoggedIn READ LoggedIn WRITE setLoggedIn)
public:
    explicit frmLogin(QWidget* parent = nullptr);
    ~frmLogin() override;

    // True after a successful login; the main window asks before closing
    // only then.
    bool LoggedIn() const { return m_loggedIn; }
    void setLoggedIn(bool value) { m_loggedIn = value; }

    // Records the time of the login of the current user.
    void UpdateLastLogin(const QDateTime& when);

    // Failed attempts so far.
    int FailureCount() const { return m_failures; }

    // The session a user gets at login: the remembered one when it still
    // exists and is public or the user's own, else the base session 1.
    static int SessionForUser(const QString& remembered, long userId);

    void Form_Activate() override;
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    // Escape and the window's close button mean Cancel.
    void reject() override;
    // The user name, or the password once the last user's name is filled in.
    QWidget* EntryFocus() const override;

private:
    bool CheckLogin(const QString& user, const QString& password);

    std::unique_ptr<Ui::frmLogin> ui;
    bool m_loggedIn = false;
    int m_failures = 0;
    QString m_versionBase;
    QString m_versionShown;
};
