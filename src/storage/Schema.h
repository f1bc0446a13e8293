#pragma once

#include "storage/Errors.h"

#include <QList>

#include <functional>

class Database;

// The tables of base.db carry a version in PRAGMA user_version. Version 1 is
// the five tables that the first releases created; each later version is
// reached from the one before by one step. A change of the tables is made by
// appending a step to the list in Schema.cpp: a step, once released, is never
// changed or removed, since files of every earlier version must still reach
// the current one.

// Brings an open database from version N to N + 1; runs inside the
// transaction that also records the new version.
using SchemaStep = std::function<void(Database &)>;

// The steps of this program: the one at index i takes version i + 1 to i + 2.
const QList<SchemaStep> &schemaSteps();

// The version that `steps` lead to.
int schemaVersion(const QList<SchemaStep> &steps = schemaSteps());

// Raised for a file of a later version than the program's, which is then
// left untouched.
class NewerSchemaError : public DatabaseError {
public:
    explicit NewerSchemaError(int version);
};

// Raised for a file whose version is below zero, which no version of the
// program writes: it is left untouched rather than taken for any version.
class UnknownSchemaError : public DatabaseError {
public:
    explicit UnknownSchemaError(int version);
};

// Makes the open database one of the version that `steps` lead to. A file
// without version and without the tables (a new one) gets them; a file
// without version that holds them is version 1. Each missing step then runs
// in a transaction of its own, which also records the version it reaches: a
// failing step leaves the file at the version before it. Raises
// NewerSchemaError, writing nothing, for a file of a later version, and
// UnknownSchemaError for one whose version is below zero.
void prepareSchema(Database &db, const QList<SchemaStep> &steps = schemaSteps());
