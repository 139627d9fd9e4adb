// The backend runs of an installation, upgrade or removal.
#include "cvninstall.h"

int install_full() { return 1; }
