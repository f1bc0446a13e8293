#pragma once

#include "storage/Database.h"

#include <QWidget>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class PickList;
class TForm2;

// The company manager window: lists the companies, adds, opens, renames and
// deletes them. It owns the one database connection.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // executableFile: the program's file; the application folder is its
    // folder, or the user's data folder (see prepareApplicationFolder).
    explicit TForm1(const QString &executableFile, QWidget *parent = nullptr);
    ~TForm1() override;

    // The workspace window, built at the first opening of a company so that
    // the start-up only builds the window it shows.
    TForm2 &workspace();
    Database &FDConnection1() { return m_connection; }

    // Determines the application folder, opens the connection, fills the
    // lists and reads the screen resolution. Run at the first showing and by
    // the import.
    void FormActivate();
    void rafraichitEntreprises();

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    // "À propos": the version and the application folder in use.
    void Button5Click();
    // "Restaurer une sauvegarde…": imports one of the archives of the folder
    // sauvegardes, with no company open.
    void ButtonRestaurerClick();
    void ComboBox1KeyPress(QChar &key);
    void ComboBox2KeyPress(QChar &key);
    void ComboBox3KeyPress(QChar &key);

    // The application folder, ending with one separator.
    QString dir;
    // The name of the company opened in the workspace.
    QString nom_entreprise;
    // Dots per inch of this window.
    int resolution_ecran = 96;

    QLabel *Label2;
    QGroupBox *GroupBox1;
    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *Button1;
    QGroupBox *GroupBox2;
    QLabel *Label3;
    PickList *ComboBox1;
    QPushButton *Button2;
    QGroupBox *GroupBox3;
    QLabel *Label4;
    PickList *ComboBox2;
    QLabel *Label5;
    QLineEdit *Edit2;
    QPushButton *Button3;
    QGroupBox *GroupBox4;
    QLabel *Label6;
    PickList *ComboBox3;
    QPushButton *Button4;
    QPushButton *Button5;
    QPushButton *ButtonRestaurer;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();

    QString m_executableFile;
    Database m_connection;
    std::unique_ptr<TForm2> m_workspace;
    bool m_shownOnce = false;
};
