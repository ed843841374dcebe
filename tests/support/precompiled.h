// What the test programs precompile: the project's common outside headers, GoogleTest and the JSON
// library most tests build their fixtures with.
#include "engine/precompiled.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
