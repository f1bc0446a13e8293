#pragma once

#include <QString>

// The French name of a lifecycle status code (200 Déposée ... 213 Rejetée),
// as the user reads it in the Suivi; "Statut <code>" for a code the
// program does not know.
QString lifecycleLabel(int code);

// Whether the status stops the invoice: refused by the buyer (210) or
// rejected by the platform (213). Such an invoice is shown in red with its
// reason, and only a credit note settles it.
bool isStoppingStatus(int code);

// The lifecycle codes the reform defines.
inline constexpr int firstLifecycleCode = 200;
inline constexpr int lastLifecycleCode = 213;
