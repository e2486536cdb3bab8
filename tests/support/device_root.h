// Older header and namespace names of the support library, kept while tests written against them
// land: use tests/support/temp_folders.h and tests/support/reg_text.h, namespace nbtest.
#pragma once

#include "tests/support/reg_text.h"
#include "tests/support/system_time.h"
#include "tests/support/temp_folders.h"

namespace nbsupport = nbtest;
