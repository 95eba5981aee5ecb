#pragma once
// What the traffic forms read from their boxes alike.

class QLineEdit;

namespace trafficFields {

// The number of a whole-number box (typed with or without the locale's
// grouping), rounded half to even; 0 when the box holds no number.
double WholeNumber(const QLineEdit* box);

} // namespace trafficFields
