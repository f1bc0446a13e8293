#pragma once

#include "storage/Database.h"

#include <QObject>
#include <QString>

// What the program's windows share while it runs: the application folder, the
// one connection to its data set, and the company open in the workspace. The
// start-up creates it and hands it to each window; a window tells the others
// of a change through its signals, never by reaching into them.
class Session : public QObject {
    Q_OBJECT
public:
    // The application folder, ending with one separator; empty until the
    // manager has prepared it.
    const QString &dir() const { return m_dir; }
    void setDir(const QString &dir) { m_dir = dir; }

    Database &db() { return m_db; }

    // The id of the company open in the workspace; 0 before any opening.
    qint64 companyId() const { return m_companyId; }
    // Makes the company current and asks for the workspace to show it.
    void openCompany(qint64 id);
    // Makes the company current in the workspace already showing.
    void reopenCompany(qint64 id) { m_companyId = id; }

signals:
    void companyOpened();
    // The companies' names changed: lists of companies must be read again.
    void companiesChanged();
    // An import replaced the whole data set under the connection.
    void dataSetReplaced();

private:
    QString m_dir;
    Database m_db;
    qint64 m_companyId = 0;
};
