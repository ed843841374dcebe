#pragma once
// Builds a small authored entity tree from JSON, as a template file would hold it, and places it.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/template.h"

namespace scenery_test {

inline engine::Entity* FromJson(const engine::Json& root, const char* file = "test/scenery.json") {
    std::string error;
    auto t = engine::Template::Create(file, {{"type", "Template"}, {"root", root}}, &error);
    EXPECT_TRUE(t) << error;
    return t ? engine::Instantiate(*t) : nullptr;
}

}  // namespace scenery_test
