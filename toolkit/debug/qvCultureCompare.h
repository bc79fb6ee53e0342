#pragma once

#include <string_view>

// Text order of the device's invariant culture, as the toolkit's sorted lists use it: symbols
// before digits before letters, letters compared without regard to case first, and where two
// texts differ only by case the lower-case one first. Negative, zero or positive.
int qvCultureCompare(std::string_view a, std::string_view b);
