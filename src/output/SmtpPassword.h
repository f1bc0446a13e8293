#pragma once

#include "output/SecretStore.h"
#include "storage/MailSettings.h"

class Database;

// The key of the password of a company's sending server in the secret
// store: one per company, server and login, so that a changed server or
// login never gets another's password.
QString smtpPasswordKey(const SmtpSettings &settings);

// Saves the company's settings in place of those it had and, when they
// change its server or login, removes the password kept for the old ones
// (old ones without a login had none), so that the store keeps none that
// nothing uses. The settings are saved even when the store cannot remove
// it: the empty text then, or why not.
QString replaceSmtpSettings(Database &db, SecretStore &store, const SmtpSettings &settings);
