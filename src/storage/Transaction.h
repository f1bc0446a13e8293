#pragma once

class Database;

// One unit of writes: everything done on the connection while it lives is
// kept by commit() or undone when it goes without one, an exception
// included. Inside another transaction it is a savepoint of that one, so that
// a store function can keep its own writes together and still be part of a
// larger action.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Database &m_db;
    bool m_nested;
    bool m_done = false;
};
