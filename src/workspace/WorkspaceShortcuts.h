#pragma once

class QTabWidget;
class QWidget;

// The workspace's keyboard shortcuts, each a click on the button it stands
// for, which shows it in its tooltip:
// Ctrl+N  a new document: the add group of "Factures - Devis", its name field;
// Ctrl+S  the group holding the cursor saved or added, or the lines saved;
// Ctrl+P  the PDF of the current document generated;
// Ctrl+F  the cursor in the search field of the current tab;
// Ctrl+L  a line added to the current document;
// Ctrl+Tab and Ctrl+Shift+Tab  the next and previous tab.
// `window` holds the tabs and the controls, found by their names.
void installWorkspaceShortcuts(QWidget *window, QTabWidget *tabs);
