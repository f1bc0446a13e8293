#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class PickList;
class Session;

// The company manager window: lists the companies, adds, opens, renames and
// deletes them. It prepares the application folder and opens the session's
// connection.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // executableFile: the program's file; the application folder is its
    // folder, or the user's data folder (see prepareApplicationFolder).
    TForm1(Session &session, const QString &executableFile, QWidget *parent = nullptr);
    ~TForm1() override;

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

    Session &m_session;
    QString m_executableFile;
    bool m_shownOnce = false;
};
