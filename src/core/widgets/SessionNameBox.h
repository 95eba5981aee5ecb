#pragma once
// The box a session name is typed or pasted into, in every dialog that takes
// one. It holds as many characters as a name keeps, counted after the blanks
// it begins with: those blanks are dropped from the name and must not take
// the place of its last characters ("  O'Brien Golden Study 2004" keeps
// "O'Brien Golden", as qorSession::SessionNameOf gives it). What goes beyond
// is cut as it is typed or pasted.

class QLineEdit;

namespace qorFields {

void MakeSessionNameBox(QLineEdit* box);

} // namespace qorFields
