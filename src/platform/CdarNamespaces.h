#pragma once

#include <QString>

// The XML namespaces of a UN/CEFACT Cross Domain Acknowledgement and
// Response (D22B) message, which both the reader and the writer of
// lifecycle statuses name.
inline const QString cdarRsm
    = QStringLiteral("urn:un:unece:uncefact:data:standard:CrossDomainAcknowledgementAndResponse:100");
inline const QString cdarRam
    = QStringLiteral("urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100");
inline const QString cdarUdt = QStringLiteral("urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100");
inline const QString cdarQdt = QStringLiteral("urn:un:unece:uncefact:data:standard:QualifiedDataType:100");
