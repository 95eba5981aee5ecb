#pragma once
// frmTR: the translator's tool over LANG and TERM. It adds a language as a
// blank copy of the master language, deletes one with its texts, lists every
// interface key with its text in each language, edits and saves them, tries a
// text on the live window, switches the application's language, and in debug
// mode brings the term table in line with the forms that exist. It is the one
// form the translation never re-captions.

#include "TalvenForm.h"

#include <memory>

class QTreeWidgetItem;

namespace Ui {
class frmTR;
}

class frmTR : public TalvenForm {
    Q_OBJECT
public:
    explicit frmTR(QWidget* parent = nullptr);
    ~frmTR() override;

    void Form_Activate() override;

    void QueryDetail();
    void SaveDetail();
    // Puts `text` on every live form or control bearing the selected key,
    // marked as a text not yet translated when `untranslated` (a line of
    // another language than the one shown); writes nothing.
    void SendToItem(const QString& text, bool untranslated = false);
    void SynchronizeAll();

    void ListView1_ItemClick();
    void cmdTRAddL_Click();
    void cmdTRDelL_Click();
    void cmdTRSend2DB_Click();
    void cmdTRSend2Form_Click();
    void cmdTRRequery_Click();
    void cmdTRTranslate_Click();
    void cmdTRSynTerm_Click();
    void cmdTRExit_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int FillListView();
    void FillListView2(const QString& sql);
    void fillLanguages();
    void showMasterLanguage();
    // The line of ListView2 the buttons act on: the selected one, else the
    // first.
    QTreeWidgetItem* currentLine() const;
    // Whether a line holds the text of the language the program shows.
    static bool inCurrentLanguage(const QTreeWidgetItem* line);

    std::unique_ptr<Ui::frmTR> ui;
};
