#pragma once
// Message ids that the model's forms (cost results, current tariffs, cost
// matrix) show themselves; the ones shared with other libraries are in
// qorMessages.h.

namespace modelMsg {

// The current tariffs are saved but incomplete: a service with traffic has
// no current tariff.
constexpr long kCurrentTariffsIncomplete = 1092;
// The interurban service counts in the access deficit (its simulated price
// box on the tariff tab is shown) ...
constexpr long kInterurbanInDeficit = 1110;
// ... or it does not (the box is hidden).
constexpr long kInterurbanNotInDeficit = 1111;

} // namespace modelMsg
