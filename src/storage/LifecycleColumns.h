#pragma once

class Database;

// The schema step that gives documents a lifecycle: whether an invoice is
// issued, what kind of invoice it is (credit note, deposit invoice), the
// document it was made from and where a quote stands; and, with the
// counters, the series of credit notes and deposit invoices and the format
// of each series' numbers. Every default reads as the row did before: an
// ordinary draft, plain numbers. An invoice whose PDF was already made (a
// file <id>.pdf in the folder PDF beside the database) was handed out as it
// is: it is marked issued.
void addDocumentLifecycle(Database &db);
