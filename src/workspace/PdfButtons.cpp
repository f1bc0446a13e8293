#include "workspace/TForm2.h"

void TForm2::Button16Click() {}
void TForm2::Button17Click() {}
void TForm2::Button18Click() {}
