// The length of a character array's text, without its closing NUL, known at compile time.
#pragma once

#include <cstddef>

template <size_t N>
constexpr size_t lengthOf(const char (&)[N])
{
    return N - 1;
}
