#include "AppFixture.h"

#include "main/gui/Controls.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class RegistryTest : public QObject
{
    Q_OBJECT
private slots:
    void firstStartGivesAWorkingDatabase();
};

void RegistryTest::firstStartGivesAWorkingDatabase()
{
    AppFixture app;
    QCOMPARE(app.ui().messages, QStringList());
    QCOMPARE(app.form1().dir, app.dir());
    QVERIFY(QFile::exists(app.dir() + QStringLiteral("base.db")));
    QVERIFY(!app.form1().GroupBox2->isVisible());
    app.form1().Edit1->setText(QStringLiteral("  Acme  "));
    QTest::mouseClick(app.form1().Button1, Qt::LeftButton);
    QCOMPARE(app.ui().messages, QStringList{QStringLiteral("Entreprise ajoutée !")});
    QCOMPARE(app.form1().ComboBox1->selectedText(), QStringLiteral("Acme"));
}

QTEST_MAIN(RegistryTest)
#include "test_registry.moc"
