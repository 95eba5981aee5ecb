#pragma once
// Checks that the term table holds, in language 1, every text a form looks up.
//
//   frmLogin form;
//   TALVEN_VERIFY_FORM_TERMS(&form);           // fails naming each missing key
//
// The check translates the form in language 1 and runs the refresh
// operations registered for it (grid headers and the like), recording every
// key (TE_GUI, TE_INDEX) looked up; a key without a row in language 1 is a
// failure. Work that looks up more keys (the main window's StartGrid, a
// report's captions) can be checked the same way with MissingTermKeys.

#include <QString>
#include <QStringList>
#include <QtTest>

#include <functional>

class QWidget;

namespace TermCheck {

// Runs `work` in language 1 and gives the keys it looked up that have no row
// in language 1, as "gui (index)", each once, in the order first met.
QStringList MissingTermKeys(const std::function<void()>& work);

// Every key (gui, index) that `work` looked up, in order, each once.
QStringList LookedUpKeys(const std::function<void()>& work);

// Translates `form` in language 1 (and runs its registered refresh
// operations and `extra`), giving the keys without a row.
QStringList MissingFormTermKeys(QWidget* form, const std::function<void()>& extra = {});

// The labels, buttons and check boxes of a form (names beginning "lbl",
// "cmd", "chk") whose caption is not the language-1 text of their key: what
// the design shows must be what the term table says.
QStringList CaptionsNotFromTerms(const QWidget* form);

} // namespace TermCheck

#define TALVEN_VERIFY_FORM_TERMS(form)                                                                                 \
    do {                                                                                                               \
        const QStringList talvenMissing_ = TermCheck::MissingFormTermKeys(form);                                       \
        QVERIFY2(talvenMissing_.isEmpty(), qPrintable(QStringLiteral("No text in language 1 for: ") +                  \
                                                      talvenMissing_.join(QStringLiteral(", "))));                     \
    } while (false)

#define TALVEN_VERIFY_TERMS(work)                                                                                      \
    do {                                                                                                               \
        const QStringList talvenMissing_ = TermCheck::MissingTermKeys(work);                                           \
        QVERIFY2(talvenMissing_.isEmpty(), qPrintable(QStringLiteral("No text in language 1 for: ") +                  \
                                                      talvenMissing_.join(QStringLiteral(", "))));                     \
    } while (false)
