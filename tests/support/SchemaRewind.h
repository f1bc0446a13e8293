#pragma once

class Database;

// Makes a current file look as a file of `version` left it, as far as the
// tables of later steps go: drops every table a later step creates and sets
// the file's version. Columns and triggers of later steps stay.
void rewindSchemaTables(Database &db, int version);
