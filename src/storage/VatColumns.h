#pragma once

class Database;

// The schema step that brings VAT situations and discounts in: each line's
// VAT situation and discount rate, each client's country, each document's
// discount (rate or amount) and its reason. Every default reads as the row
// did before: lines without a situation (standard, or zero-rated at 0 %), no
// discount, French clients. Columns already there are left as they are, so
// that a file whose version was set back takes the step again.
void addVatColumns(Database &db);
