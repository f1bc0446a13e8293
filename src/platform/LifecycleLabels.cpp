/*
 * Gives the French label of each lifecycle code from 200 to 213, with a numbered fallback for
 * other codes, and tells the two codes that stop an invoice.
 */
#include "platform/LifecycleLabels.h"

QString lifecycleLabel(int code)
{
    switch (code) {
    case 200:
        return QStringLiteral("Déposée");
    case 201:
        return QStringLiteral("Émise par la plateforme");
    case 202:
        return QStringLiteral("Reçue par la plateforme");
    case 203:
        return QStringLiteral("Mise à disposition");
    case 204:
        return QStringLiteral("Prise en charge");
    case 205:
        return QStringLiteral("Approuvée");
    case 206:
        return QStringLiteral("Approuvée partiellement");
    case 207:
        return QStringLiteral("En litige");
    case 208:
        return QStringLiteral("Suspendue");
    case 209:
        return QStringLiteral("Complétée");
    case 210:
        return QStringLiteral("Refusée");
    case 211:
        return QStringLiteral("Paiement transmis");
    case 212:
        return QStringLiteral("Encaissée");
    case 213:
        return QStringLiteral("Rejetée");
    default:
        // Any code without a case, such as 214, reads "Statut 214".
        return QStringLiteral("Statut %1").arg(code);
    }
}

bool isStoppingStatus(int code)
{
    // Only 210 and 213 count; every other code, known or not, gives false.
    return code == 210 || code == 213;
}
