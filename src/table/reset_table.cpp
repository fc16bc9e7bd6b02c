#include "table/reset_table.h"

// The table display is reset here.
void ResetTable() {}
