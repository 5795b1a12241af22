// TRANSITIONAL: the grab process's report (grab/grabprocess.h) arrives in the module with the
// grab process. Until then the save step reaches it through a weak reference: where it is not
// linked in, a debug line or the result window stands in for it. This header goes once the
// grab process is part of the module.
#pragma once

#include "grab/grabprocess.h"

void grabreport(const grabjob* job, LONG kind, CONST_STRPTR text) __attribute__((weak));

void savereport(const grabjob* job, LONG kind, CONST_STRPTR text);
