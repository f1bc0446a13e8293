#include "workspace/TForm2.h"

void TForm2::Button14Click() {}
