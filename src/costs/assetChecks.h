#pragma once
// The check that ties the assets of the international switch (element 2) and
// of the national transmission (element 3) to the session's traffic, written
// once for the general accountancy (net fixed assets), the analytical
// accountancy and its detail tool (amortisation). A figure of 0 while the
// session carries traffic that needs the element is refused: the stored
// figure comes back and the analyst is asked whether to go back to the
// traffic. A 0 without such traffic locks the boxes that depend on the
// element; a figure other than 0 frees them.

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace qorFields {
class FieldBoxes;
}

namespace assetChecks {

// What the check makes of a figure, decided without widgets.
enum class Verdict {
    Go,     // nothing to do
    Free,   // the dependent boxes are freed
    Lock,   // the dependent boxes are forced to 0 and locked
    Refuse, // the stored figure (if any) comes back, then the question
};
// `figure`: the number in the box (none: no number yet); `stored`: the
// element's stored figure (none: no row yet); `traffic`: the session's
// traffic that needs the element (looked at only for a figure of 0). When no
// row is stored yet, only a 0 against traffic matters.
Verdict Decide(std::optional<double> figure, std::optional<double> stored, double traffic);

// The session's yearly traffic of its current traffic method that needs
// element 2 (international services) or 3 (long-distance services). False,
// logged under `source`, when it cannot be read.
bool Traffic(int element, double& sum, const QString& source);

// The question for element 2 (1102) or 3 (1103).
long Question(int element);

// A form's side of the check.
struct Subject {
    QWidget* form = nullptr;                // hidden when the analyst goes back to the traffic
    QLineEdit* box = nullptr;               // the element's figure
    qorFields::FieldBoxes* boxes = nullptr; // quiet while the stored figure comes back
    int accType = 0;                        // the accountancy whose stored row counts
    QString column;                         // the stored figure's ACCELEMENTS column
    std::function<void(bool locked)> lock;  // the dependent boxes; may be empty
    std::function<QString(double)> shown;   // the text of a figure put back
};

// Whether the check may question the analyst. A loading only sets the
// dependent boxes by what was loaded: figures nobody typed are no reason to
// ask, and nothing is put back.
enum class Asking { Ask, Quiet };

// The check of element 2 or 3 on the subject's box; a box whose text is no
// number yet passes, an empty one counts as 0. True: the caller may go on.
// False for any other element, after a refusal (whatever the answer), and
// when the stored figure or the traffic cannot be read (logged).
bool Check(int element, const Subject& subject, const QString& source, Asking asking = Asking::Ask);

} // namespace assetChecks
