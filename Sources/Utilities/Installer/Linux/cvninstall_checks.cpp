// The checks before installing.
#include "cvninstall.h"

void check_restrictions() {}
