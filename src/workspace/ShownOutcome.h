#pragma once

#include "domain/Outcome.h"
#include "main/Platform.h"

// Tells the user why an action was refused, when it was; true when it was
// done.
inline bool carriedOut(const Outcome &outcome)
{
    if (!outcome.reason().isEmpty())
        platform().message(outcome.reason());
    return outcome.isDone();
}

// The user's answer to a question a service asks.
inline Confirm askUser()
{
    return [](const QString &question) { return platform().confirm(question); };
}
