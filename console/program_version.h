// The program's version as the build gives it (the project's, through
// ZENTORIK_VERSION); a compile that gives none reads 0.0.0.
#pragma once

#ifndef ZENTORIK_VERSION
#define ZENTORIK_VERSION "0.0.0"
#endif
