#include "storage/Conversions.h"

QString numberText(double) { return {}; }
int correctPrix(const QString &) { return 0; }
QString prixToStr(double) { return {}; }
QString sqlite_date(const QDateTime &d) { return sqlite_date(d.date()); }
QString sqlite_date(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QDateTime StringToDate(const QString &) { return {}; }
QString date_fr(const QString &) { return {}; }
QString nl2br(const QString &text) { return text; }
