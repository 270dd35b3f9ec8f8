// Each public header includes this first and reads on only in C++20 or
// newer. An older build stops here with one error that says why, rather
// than with the many the headers and the caller's code would cause: an
// #error lets the compiler go on, a missing include ends it.
#pragma once

#if __cplusplus < 202002L
#include <colordemo needs C++20 or newer: compile with -std=c++20 (or later)>
#endif
