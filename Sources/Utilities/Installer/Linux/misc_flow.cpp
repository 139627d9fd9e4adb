// The screens that frame a run: header, welcome and finish.
#include <cstdio>

#include "i18n.h"
#include "instnewt.h"
#include "misc.h"
#include "product.h"

void show_header(void) {
  char header[4096];
  std::snprintf(header, sizeof header,
                _("%s %d.%d Installer - Copyright (c) Corvane Systems. All rights reserved."),
                PRODUCT_NAME, PRODUCT_VERSION_MAJOR, PRODUCT_VERSION_MINOR);
  addNewtHeader(header);
}

void show_welcome_screen(void) {}

int show_finish_screen(installAction, int, int) { return 0; }
