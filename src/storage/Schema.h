#pragma once

class Database;

// Creates the tables and indexes that the open database lacks. A file that
// already holds them is not written to.
void ensureSchema(Database &db);
