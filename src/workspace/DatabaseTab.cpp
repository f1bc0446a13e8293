#include "workspace/TForm2.h"

#include "main/gui/Controls.h"
#include "main/gui/Guard.h"

#include <QPushButton>

void TForm2::buildDatabaseTab()
{
    Button10 = named(new QPushButton(QStringLiteral("Exporter la base de données"), TabSheet5), "Button10");
    Button10->setGeometry(80, 64, 177, 25);
    Button11 = named(new QPushButton(QStringLiteral("Importer la base de données"), TabSheet5), "Button11");
    Button11->setGeometry(80, 128, 177, 25);
    onClick(Button10, this, [this] { Button10Click(); });
    onClick(Button11, this, [this] { Button11Click(); });
}

void TForm2::Button10Click() {}
void TForm2::Button11Click() {}
