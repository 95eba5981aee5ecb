#pragma once
// frmSplash: the box shown while the program starts. It is not one of the
// registered forms and is never translated from the term table: its notices
// are chosen here by the language id. When its timer fires (once, 2000 ms
// after it appeared) the start-up goes on.

#include "TalvenForm.h"

#include <memory>

#include <QTimer>

namespace Ui {
class frmSplash;
}

class frmSplash : public TalvenForm {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    ~frmSplash() override;

    // The delay of the timer for every splash made from now on (tests
    // shorten it); 2000 ms by default.
    static void SetInterval(int milliseconds);
    static int Interval();

    // The three notices (ownership, licensed user, legal warning) in the
    // language: French for 3, Spanish for 4, English for any other id.
    static QStringList Notices(long langId);

signals:
    // The timer fired: the start-up continues.
    void Timer1_Timer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void langs();

    std::unique_ptr<Ui::frmSplash> ui;
    QTimer Timer1;
    bool m_loaded = false;
};
