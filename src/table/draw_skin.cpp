#include "table/main_form.h"

// The window frame around the table surface and the title-bar controls are painted and placed
// here.
void MainForm::DrawSkin() {}
