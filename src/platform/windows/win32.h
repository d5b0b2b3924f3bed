#pragma once

// windows.h without its min/max macros and rarely used parts; the C++ headers of mingw-w64
// may already have asked for the same.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
