#include "tests/testing/Testing.h"
