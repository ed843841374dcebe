// Standard, GLM and JSON-name headers that nearly every file of the project includes, compiled once
// per kind of target (see the root CMakeLists.txt) instead of once per file. Only headers from
// outside the project belong here, so that editing the project's own headers rebuilds no more
// than it did.
#include <algorithm>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>
