/*
 * Gives a session-name line edit a validator that trims typed or pasted text beyond the name
 * length limit, counting only after the leading blanks; the box's own length limit is lifted so
 * that it does not cut first.
 */
#include "SessionNameBox.h"

#include "qorSession.h"

#include <QLineEdit>
#include <QValidator>

namespace qorFields {

namespace {

class SessionNameValidator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
    {
        qsizetype lead = 0;
        while (lead < input.size() && input.at(lead).isSpace())
            ++lead;
        // With two leading blanks, lead is 2 and up to 2 + limit characters stay.
        if (input.size() - lead > qorSession::kMaxSessionNameLength) {
            input.truncate(lead + qorSession::kMaxSessionNameLength);
            pos = qMin(pos, int(input.size()));
        }
        // Acceptable even after trimming: the text is shortened, never refused.
        return Acceptable;
    }
};

} // namespace

void MakeSessionNameBox(QLineEdit* box)
{
    if (!box)
        return;
    // A length limit of the box itself would count the leading blanks.
    box->setMaxLength(32767);
    box->setValidator(new SessionNameValidator(box));
}

} // namespace qorFields
